/*
 * Tests sound playback from the manifest down to the decoded samples. The first tests load the
 * game's own manifest into a bank whose backend plays nothing and counts plays; the repeat test
 * uses a recording backend and moves time with world ticks. The decoder tests feed DecodeWav files
 * built in memory by Wav, some deliberately damaged. The device tests set no backend, so the bank
 * uses its own. A bank needs its manifest loaded and then Initialize before it plays.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/audio/sound_bank.h"
#include "platform/audio/wav_decoder.h"
#include "platform/core/log.h"
#include "store/temp_folder.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

std::string SourceContent(const std::string& rel) {
    // The source folder is compiled in, so the content is found whatever the working directory.
    return std::string(STX_SOURCE_DIR) + "/content/" + rel;
}

class SoundBankRules : public ::testing::Test {
protected:
    void SetUp() override {
        auto backend = std::make_unique<NullAudioBackend>();
        // Taken before the move: the bank then owns the backend, and this pointer serves only for
        // reading counts while the bank keeps it.
        null = backend.get();
        bank.SetBackend(std::move(backend));
        bank.useAudioDevice = false;
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs on
        // a bank without sounds.
        ASSERT_TRUE(bank.LoadManifest(SourceContent("sounds/sounds.json")));
    }
    SoundBank bank;
    NullAudioBackend* null = nullptr;
    LogCapture log;
};

TEST_F(SoundBankRules, PlaysOnlyWhileOn) {
    bank.Play("FootStep");
    EXPECT_EQ(null->PlayCount(), 0);
    bank.Initialize();
    bank.Play("FootStep");
    // One, not two: the play made before Initialize was dropped, not queued.
    EXPECT_EQ(null->PlayCount(), 1);
    bank.Shutdown();
    bank.Play("FootStep");
    EXPECT_EQ(null->PlayCount(), 1);
}

TEST_F(SoundBankRules, UnknownNamesWarnOnceAndPlayNothing) {
    bank.Initialize();
    bank.Play("NoSuchSound");
    bank.Play("NoSuchSound");
    EXPECT_EQ(bank.Grab("NoSuchSound"), nullptr);
    EXPECT_EQ(null->PlayCount(), 0);
    // Two plays and one grab of the same unknown name share this warning.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("NoSuchSound", LogLevel::Warning));
}

TEST_F(SoundBankRules, GrabbedInstancesPlayLoopStopAndRelease) {
    EXPECT_EQ(bank.Grab("UILegendaryPresented"), nullptr);  // off: no handle
    bank.Initialize();
    SoundInstance* held = bank.Grab("UILegendaryPresented");
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(bank.GrabbedCount(), 1);
    held->SetVolume(0.5f);
    held->Play();
    EXPECT_TRUE(held->IsPlaying());                       // looping
    EXPECT_NEAR(null->LastVolume(), 0.5f * 0.5f, 1e-5f);  // instance volume on the sound's own
    // Switching sound off does not cut what is held; new plays are ignored.
    bank.Shutdown();
    EXPECT_TRUE(held->IsPlaying());
    int plays = null->PlayCount();
    held->Play();
    EXPECT_EQ(null->PlayCount(), plays);
    EXPECT_TRUE(held->IsPlaying());
    held->Stop();
    EXPECT_FALSE(held->IsPlaying());
    // The handle grabbed before the shutdown is used again, so handles outlive an off and on
    // cycle.
    bank.Initialize();
    held->Play();
    bank.Release(held);
    EXPECT_EQ(bank.GrabbedCount(), 0);
    // Just the play after the second Initialize is added; the one ignored while off is not made up
    // later.
    EXPECT_EQ(null->PlayCount(), plays + 1);
}

TEST_F(SoundBankRules, VariantsPickAmongFilesAndPitches) {
    bank.Initialize();
    std::set<float> pitches;
    for (int i = 0; i < 60; ++i) {
        bank.Play("FootStep");
        pitches.insert(null->LastPitch());
    }
    // The set compares floats exactly, which works because a variant's pitch is a fixed value.
    // Were the three equally likely, 60 draws would miss one with a chance below 3 * (2/3)^60,
    // about 1 in 10 billion.
    EXPECT_EQ(pitches.size(), 3u);
}

// Every name the game plays, its files all loaded: the character's, the screens', and the
// props' and coins' named in content.
TEST_F(SoundBankRules, EveryGameSoundIsInTheBank) {
    // The capture was alive during SetUp, so this covers the loading of the manifest.
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    std::vector<std::string> played = {"FootStep",
                                       "CharacterFall",
                                       "CharacterHurt",
                                       "FinishCelebration",
                                       "UIButtonPress",
                                       "UISkipLevelButtonReveal",
                                       "UICharacterUnlocked",
                                       "UICharacterPreviewFill",
                                       "UIWorldReveal",
                                       "UIWorldUnlocked",
                                       "UISkinLocked",
                                       "UILegendaryPresented",
                                       "CoinArrived",
                                       "CrateBreak",
                                       "GlassBreak",
                                       "VaseBreak",
                                       "LauncherShot",
                                       "HandStomp",
                                       "AmbulanceSiren",
                                       "BatWhack",
                                       "GumStick",
                                       "DoorSlide",
                                       "SnowCrunch",
                                       "MachineCrash",
                                       "Splash"};
    // Names() gives a sorted list and the two are compared whole, so a sound added to the manifest
    // must be added above as well.
    std::sort(played.begin(), played.end());
    // Nothing missing, and nothing in the bank that no one plays.
    EXPECT_EQ(bank.Names(), played);
}

// A burst of the same hit is heard once; other sounds, and the same one after its interval, play.
// A play's own volume scales the sound's.
TEST(SoundBankRepeats, ASoundPlayedAgainWithinItsIntervalIsDropped) {
    TempFolder temp("stx-sound-repeats");
    const fs::path& dir = temp.Path();
    fs::copy_file(SourceContent("sounds/ui_click.wav"), dir / "click.wav",
                  fs::copy_options::overwrite_existing);
    std::ofstream(dir / "sounds.json") << R"({"sounds": {
        "Hit": {"files": ["click.wav"], "volume": 0.5, "minInterval": 0.1},
        "Click": {"files": ["click.wav"]},
        "Odd": {"files": ["click.wav"], "minInterval": -3}}})";
    World world;
    // The bank comes from the world here because the interval runs on the time that world.Tick
    // advances.
    auto& bank = world.GetSystem<SoundBank>();
    auto backend = std::make_unique<RecordingAudioBackend>();
    auto* speaker = backend.get();
    bank.SetBackend(std::move(backend));
    ASSERT_TRUE(bank.LoadManifest((dir / "sounds.json").string()));
    bank.Initialize();
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) world.Tick(1.0f / 60);
    };
    // All three sounds use the same click.wav, so starts are told apart by asking the bank which
    // sound a clip belongs to, not by file.
    auto heard = [&](const std::string& name) {
        return std::count_if(speaker->Starts().begin(), speaker->Starts().end(),
                             [&](const auto& s) { return bank.SoundOfClip(s.clip) == name; });
    };
    frames(1);
    for (int i = 0; i < 4; ++i) {
        bank.Play("Hit");
        bank.Play("Click");
        bank.Play("Odd");
    }
    EXPECT_EQ(heard("Hit"), 1);
    EXPECT_EQ(heard("Click"), 4);
    EXPECT_EQ(heard("Odd"), 4);  // an interval below zero spaces nothing
    frames(5);                   // 0.083 s: still within
    bank.Play("Hit");
    EXPECT_EQ(heard("Hit"), 1);
    // The dropped play must not restart the interval: 5 + 2 frames is 0.117 s since the heard one,
    // past 0.1, while counted from the dropped one it would be just 0.033 s.
    frames(2);  // 0.117 s since the heard one
    bank.Play("Hit", 0.5f);
    EXPECT_EQ(heard("Hit"), 2);
    EXPECT_FLOAT_EQ(speaker->Starts().back().volume, 0.25f);
    // A volume above 1 is held to 1, giving the sound's own 0.5; a negative one and NaN give 0.
    // NaN > 1 is false, so the expectation picks 0 for it too.
    for (float asked : {7.0f, -1.0f, std::nanf("")}) {
        // Waits out the interval; a dropped play would leave back() pointing at the previous
        // start.
        frames(7);
        bank.Play("Hit", asked);
        EXPECT_FLOAT_EQ(speaker->Starts().back().volume, asked > 1 ? 0.5f : 0.0f) << asked;
    }
}

TEST(SoundBankManifest, BrokenOrUnsafeEntriesAreReportedAndLeftOut) {
    TempFolder temp("stx-sound-manifest");
    const fs::path& dir = temp.Path();
    fs::copy_file(SourceContent("sounds/ui_click.wav"), dir / "click.wav",
                  fs::copy_options::overwrite_existing);
    std::ofstream(dir / "good.json") << R"({"sounds": {
        "Click": {"files": ["click.wav"], "volume": 2},
        "Escape": {"files": ["../../etc/passwd"]},
        "Missing": {"files": ["nope.wav"]},
        "Empty": {}}})";
    std::ofstream(dir / "broken.json") << R"({"sounds": {)";
    LogCapture log;
    SoundBank bank;
    bank.SetBackend(std::make_unique<NullAudioBackend>());
    EXPECT_TRUE(bank.LoadManifest((dir / "good.json").string()));
    EXPECT_EQ(bank.Names(), std::vector<std::string>{"Click"});
    EXPECT_TRUE(log.Contains("not allowed", LogLevel::Error));
    EXPECT_TRUE(log.Contains("cannot load", LogLevel::Error));
    EXPECT_TRUE(log.Contains("names no file", LogLevel::Error));
    log.Clear();
    EXPECT_FALSE(bank.LoadManifest((dir / "broken.json").string()));
    // A failed load leaves the bank empty; Click from the earlier manifest does not stay.
    EXPECT_TRUE(bank.Names().empty());
    EXPECT_TRUE(log.Contains("Broken sound manifest", LogLevel::Error));
}

// A 16-bit mono PCM file image holding `samples`, with its data chunk claiming `dataBytes`.
std::vector<uint8_t> Wav(const std::vector<int16_t>& samples, uint32_t dataBytes) {
    std::vector<uint8_t> out;
    // WAV numbers are stored low byte first, whatever the machine: 22050, or 0x5622, becomes 22 56
    // 00 00.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
    };
    tag("RIFF");
    // Counts what follows the first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the data
    // header make 36, plus the data. The sum wraps at 32 bits for a huge claim.
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(22050);
    u32(22050 * 2);
    u16(2);
    u16(16);
    tag("data");
    // Written as given and not checked against the samples, so a caller can make the two disagree.
    u32(dataBytes);
    for (int16_t v : samples) u16(static_cast<uint16_t>(v));
    return out;
}

TEST(WavDecoder, DecodesAndResamplesForThePitch) {
    std::vector<int16_t> ramp(2000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i * 10);
    auto file = Wav(ramp, 4000);
    const AudioDeviceFormat device{22050, 0, 2};  // 16-bit stereo: 4 bytes a frame
    std::string error;
    auto normal = DecodeWav(file.data(), file.size(), 1.0f, device, error);
    EXPECT_EQ(error, "");
    // 2000 mono samples become 2000 stereo frames of 4 bytes; at pitch 2 below, half as many
    // frames remain.
    EXPECT_EQ(normal.size(), 2000u * 4);
    auto high = DecodeWav(file.data(), file.size(), 2.0f, device, error);
    EXPECT_EQ(high.size(), 1000u * 4);
}

// The largest single allocation SDL makes while alive; it forwards to SDL's own allocator.
class SdlLargestAllocation {
public:
    SdlLargestAllocation() {
        SDL_GetMemoryFunctions(&malloc_, &calloc_, &realloc_, &free_);
        // The members are static, so the maximum of an earlier object would otherwise carry over;
        // for the same reason two of these must not be alive at once.
        largest_ = 0;
        // SDL takes plain function pointers, so these lambdas cannot capture and reach the saved
        // functions through static members. The comma notes the size first, then returns the real
        // allocation.
        SDL_SetMemoryFunctions([](size_t n) { return Note(n), malloc_(n); },
                               [](size_t n, size_t m) { return Note(n * m), calloc_(n, m); },
                               [](void* p, size_t n) { return Note(n), realloc_(p, n); },
                               [](void* p) { free_(p); });
    }
    // Blocks allocated meanwhile came from these same functions, so SDL can still free them
    // afterwards.
    ~SdlLargestAllocation() { SDL_SetMemoryFunctions(malloc_, calloc_, realloc_, free_); }
    size_t Largest() const { return largest_; }

private:
    static void Note(size_t n) { largest_ = std::max(largest_, n); }
    static inline SDL_malloc_func malloc_;
    static inline SDL_calloc_func calloc_;
    static inline SDL_realloc_func realloc_;
    static inline SDL_free_func free_;
    static inline size_t largest_ = 0;
};

TEST(WavDecoder, AChunkClaimingMoreThanTheFileHoldsReadsWhatIsThere) {
    // A tiny file whose data chunk claims 4 GB had SDL ask for 4 GB before reading it.
    auto file = Wav({100, 200, 300, 400}, 0xFFFFFFF0u);
    // The file is 44 + 8 = 52 bytes, so the size is 44. Wav's own sum had wrapped to 20, leaving
    // the upper three bytes zero, so setting the lowest is enough.
    file[4] = static_cast<uint8_t>(file.size() - 8);  // the RIFF size itself is right
    // SDL reads a file without its RIFF header too, from "WAVE" on.
    const std::vector<uint8_t> headless(file.begin() + 8, file.end());
    for (const auto& bytes : {file, headless}) {
        SCOPED_TRACE(bytes.size());
        std::string error;
        // Created anew for both byte lists, just before decoding, so the maximum belongs to this
        // DecodeWav call.
        SdlLargestAllocation sdl;
        auto samples = DecodeWav(bytes.data(), bytes.size(), 1.0f, {22050, 0, 2}, error);
        EXPECT_LT(sdl.Largest(), 1u << 20);
        EXPECT_EQ(error, "");
        EXPECT_EQ(samples.size(), 4u * 4);
    }
}

TEST(WavDecoder, DamagedFilesAreRefusedWithTheReason) {
    const AudioDeviceFormat device{22050, 0, 2};
    // Its first 20 bytes serve as the cut file below: the 12 byte RIFF header plus the fmt chunk's
    // name and size, with no format data.
    auto good = Wav({1, 2, 3, 4}, 8);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"empty data chunk", Wav({}, 0), ""},
        {"half a sample",
         [] {
             // The chunk claims one byte and one is appended, so the sizes agree but no 16-bit
             // sample is complete.
             auto w = Wav({}, 1);
             w.push_back(7);
             return w;
         }(),
         ""},
        {"not a WAV", std::vector<uint8_t>(64, 'x'), "not a readable WAV"},
        {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 20),
         "not a readable WAV"},
        {"no bytes", {}, "empty file"},
    };
    for (const auto& c : cases) {
        std::string error;
        // In the case without bytes, data() may be null, so the size has to be checked before the
        // bytes are read.
        auto samples = DecodeWav(c.bytes.data(), c.bytes.size(), 1.0f, device, error);
        EXPECT_TRUE(samples.empty()) << c.name;
        EXPECT_NE(error, "") << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

TEST(SoundBankDevice, AWavWithNoSamplesIsReportedAndLeftOut) {
    TempFolder temp("stx-sound-empty-wav");
    const fs::path& dir = temp.Path();
    auto empty = Wav({}, 0);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the manifest is loaded.
    std::ofstream(dir / "silent.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(empty.data()), static_cast<long>(empty.size()));
    fs::copy_file(SourceContent("sounds/ui_click.wav"), dir / "click.wav",
                  fs::copy_options::overwrite_existing);
    std::ofstream(dir / "sounds.json") << R"({"sounds": {
        "Silent": {"files": ["silent.wav"]}, "Click": {"files": ["click.wav"]}}})";
    LogCapture log;
    SoundBank bank;
    bank.LoadManifest((dir / "sounds.json").string());
    bank.Initialize();
    EXPECT_FALSE(bank.Has("Silent"));
    EXPECT_TRUE(bank.Has("Click"));
    EXPECT_TRUE(log.Contains("silent.wav: no samples", LogLevel::Error));
    // Playing the sound that was left out must pass without harm, with the device open.
    bank.Play("Silent");
    bank.Play("Click");
    bank.Shutdown();
}

TEST(SoundBankDevice, TheDummyDriverOpensWithoutASoundCard) {
    // Tests run with SDL_AUDIODRIVER=dummy: the mixer opens and plays into nothing.
    SoundBank bank;
    bank.LoadManifest(SourceContent("sounds/sounds.json"));
    bank.Initialize();
    EXPECT_TRUE(bank.IsOn());
    bank.Play("UIButtonPress");
    SoundInstance* held = bank.Grab("UILegendaryPresented");
    // Fatal, because the handle is dereferenced next.
    ASSERT_NE(held, nullptr);
    held->Play();
    bank.Release(held);
    bank.Shutdown();
}

}  // namespace
