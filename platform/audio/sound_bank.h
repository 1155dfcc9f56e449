#pragma once
// The game's sound effects, played by name from the bank described by content/sounds/sounds.json:
//
//   { "sounds": { "FootStep": { "files": ["footstep_1.wav", "footstep_2.wav"],
//                               "volume": 0.6, "pitchVariants": [0.95, 1.0, 1.05],
//                               "loop": false, "minInterval": 0 } } }
//
// A sound with several files (or pitch variants) picks one at random per play. A sound played
// again sooner than its minInterval (seconds of unscaled time) after its last start is dropped,
// so a burst of the same hit is heard once. Sound as a whole
// is switched on by Initialize and off by Shutdown: while off, plays and grabs do nothing and a
// sound already playing is not cut. Audio goes through SDL2_mixer; when no device opens (tests
// run with SDL_AUDIODRIVER=dummy, headless runs) the bank keeps all its rules with a silent
// backend.

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/world.h"

namespace platform {

// Where sounds go. The bank owns one; tests may hand it a recording one.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Loads a WAV file as a clip (with the pitch applied by resampling); returns a clip id or -1,
    // with the reason in LoadError().
    virtual int LoadClip(const std::string& path, float pitch) = 0;
    const std::string& LoadError() const { return loadError_; }
    // Starts a clip; returns a voice id or -1.
    virtual int Play(int clip, float volume, bool loop) = 0;
    virtual void Stop(int voice) = 0;
    virtual void SetVolume(int voice, float volume) = 0;
    virtual bool IsPlaying(int voice) const = 0;
    virtual void StopAll() = 0;

protected:
    std::string loadError_;
};

// Plays nothing but keeps track of voices as if it did.
class NullAudioBackend : public AudioBackend {
public:
    // One-shot voices end at once; looping ones play until stopped.
    bool Open() override { return open_ = true; }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    int LoadClip(const std::string& path, float pitch) override;
    int Play(int clip, float volume, bool loop) override;
    void Stop(int voice) override { playing_.erase(voice); }
    void SetVolume(int voice, float volume) override {}
    bool IsPlaying(int voice) const override { return playing_.contains(voice); }
    void StopAll() override { playing_.clear(); }

    int PlayCount() const { return plays_; }
    float LastVolume() const { return lastVolume_; }
    float LastPitch() const { return lastPitch_; }

private:
    bool open_ = false;
    float lastVolume_ = 0;
    float lastPitch_ = 1;
    std::unordered_map<int, float> pitchOf_;
    std::unordered_set<std::string> decoded_;  // files already found playable
    int nextClip_ = 0;
    int nextVoice_ = 0;
    int plays_ = 0;
    std::unordered_set<int> playing_;
};

// Plays nothing and writes down every voice it starts, for tests that check what was heard;
// SoundBank::SoundOfClip names each one.
class RecordingAudioBackend : public NullAudioBackend {
public:
    struct Start {
        int clip = -1;
        float volume = 0;
        bool loop = false;
    };
    int Play(int clip, float volume, bool loop) override;
    const std::vector<Start>& Starts() const { return starts_; }
    void ClearStarts() { starts_.clear(); }

private:
    std::vector<Start> starts_;
};

class SoundBank;

// A grabbed sound: play, stop and volume. Valid until released to the bank.
class SoundInstance {
public:
    void Play();
    void Stop();
    float Volume() const { return volume_; }
    void SetVolume(float volume);
    bool IsPlaying() const;
    const std::string& Name() const { return name_; }

private:
    friend class SoundBank;
    SoundBank* bank_ = nullptr;
    std::string name_;
    float volume_ = 1;  // on top of the sound's own volume
    int voice_ = -1;
    bool loop_ = false;
};

class SoundBank final : public System {
public:
    // The device opens on Initialize; until then and headless the backend is the null one.
    SoundBank();
    ~SoundBank() override;

    // Reads the manifest (default content/sounds/sounds.json) and loads the clips. A broken
    // manifest logs an error and leaves the bank empty. Returns whether it loaded.
    bool LoadManifest(const std::string& path = {});
    // Forces a backend (tests); the bank takes it and reloads clips into it.
    void SetBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& Backend() { return *backend_; }

    // Switches sound on (opening the device when it can, the null backend when it cannot) and
    // loads the manifest when nothing is loaded yet.
    void Initialize();
    // Whether Initialize tries the audio device; headless runs turn it off.
    bool useAudioDevice = true;
    // Switches sound off; sounds already playing go on.
    void Shutdown();
    bool IsOn() const { return on_; }

    bool Has(const std::string& name) const { return sounds_.contains(name); }
    std::vector<std::string> Names() const;
    // The sound a clip of the backend was loaded for; empty for a clip the bank does not hold.
    std::string SoundOfClip(int clip) const;
    // Fire and forget, `volume` on top of the sound's own. Off: nothing. Unknown name: a warning
    // (once per name), nothing.
    void Play(const std::string& name, float volume = 1);
    // A handle for a held or looping sound; none while off or for an unknown name.
    SoundInstance* Grab(const std::string& name);
    // Stops the sound and forgets the handle.
    void Release(SoundInstance* instance);
    int GrabbedCount() const { return static_cast<int>(instances_.size()); }

    // Master volume over everything.
    float MasterVolume() const { return master_; }
    void SetMasterVolume(float volume);
    void StopAll();

    // The clock that spaces repeats: the world's unscaled time, read at the start of each frame.
    void EarlyUpdate(World& world) override;

private:
    friend class SoundInstance;
    struct Sound {
        std::vector<int> clips;  // one per file and pitch variant
        float volume = 1;
        bool loop = false;
        double minInterval = 0;
        double lastStart = -1e9;
    };
    int PickClip(const Sound& s);
    void Reload();
    bool WarnUnknown(const std::string& name);

    std::unique_ptr<AudioBackend> backend_;
    bool forcedBackend_ = false;
    bool on_ = false;
    bool loaded_ = false;
    float master_ = 1;
    double now_ = 0;
    std::string manifestPath_;
    std::string baseDir_;
    struct Entry {
        std::vector<std::string> files;
        std::vector<float> pitches;
        float volume = 1;
        bool loop = false;
        double minInterval = 0;
    };
    std::unordered_map<std::string, Entry> entries_;
    std::unordered_map<std::string, Sound> sounds_;
    std::vector<std::unique_ptr<SoundInstance>> instances_;
    std::unordered_set<std::string> warned_;
    std::mt19937 rng_{7};
};

}  // namespace platform
