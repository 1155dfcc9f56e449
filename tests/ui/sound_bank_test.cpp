#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/audio/sound_bank.h"
#include "platform/core/log.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

std::string SourceContent(const std::string& rel) {
    return std::string(STX_SOURCE_DIR) + "/content/" + rel;
}

class SoundBankRules : public ::testing::Test {
protected:
    void SetUp() override {
        auto backend = std::make_unique<NullAudioBackend>();
        null = backend.get();
        bank.SetBackend(std::move(backend));
        bank.useAudioDevice = false;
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
    bank.Initialize();
    held->Play();
    bank.Release(held);
    EXPECT_EQ(bank.GrabbedCount(), 0);
    EXPECT_EQ(null->PlayCount(), plays + 1);
}

TEST_F(SoundBankRules, VariantsPickAmongFilesAndPitches) {
    bank.Initialize();
    std::set<float> pitches;
    for (int i = 0; i < 60; ++i) {
        bank.Play("FootStep");
        pitches.insert(null->LastPitch());
    }
    EXPECT_EQ(pitches.size(), 3u);
}

TEST_F(SoundBankRules, EveryGameSoundIsInTheBank) {
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    for (const char* name :
         {"FootStep", "CharacterFall", "CharacterHurt", "FinishCelebration", "UIButtonPress",
          "UISkipLevelButtonReveal", "UICharacterUnlocked", "UICharacterPreviewFill",
          "UIWorldReveal", "UIWorldUnlocked", "UISkinLocked", "UILegendaryPresented"})
        EXPECT_TRUE(bank.Has(name)) << name;
}

TEST(SoundBankManifest, BrokenOrUnsafeEntriesAreReportedAndLeftOut) {
    fs::path dir = fs::temp_directory_path() / "stx_sound_manifest_test";
    fs::create_directories(dir);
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
    EXPECT_TRUE(bank.Names().empty());
    EXPECT_TRUE(log.Contains("Broken sound manifest", LogLevel::Error));
    fs::remove_all(dir);
}

TEST(SoundBankDevice, TheDummyDriverOpensWithoutASoundCard) {
    // Tests run with SDL_AUDIODRIVER=dummy: the mixer opens and plays into nothing.
    SoundBank bank;
    bank.LoadManifest(SourceContent("sounds/sounds.json"));
    bank.Initialize();
    EXPECT_TRUE(bank.IsOn());
    bank.Play("UIButtonPress");
    SoundInstance* held = bank.Grab("UILegendaryPresented");
    ASSERT_NE(held, nullptr);
    held->Play();
    bank.Release(held);
    bank.Shutdown();
}

}  // namespace
