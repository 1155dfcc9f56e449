#pragma once
// The SDL2_mixer backend of the sound bank.

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/audio/sound_bank.h"

struct Mix_Chunk;

namespace platform {

class MixerAudioBackend : public AudioBackend {
public:
    ~MixerAudioBackend() override;
    bool Open() override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    int LoadClip(const std::string& path, float pitch) override;
    int Play(int clip, float volume, bool loop) override;
    void Stop(int voice) override;
    void SetVolume(int voice, float volume) override;
    bool IsPlaying(int voice) const override;
    void StopAll() override;

private:
    struct Clip {
        std::vector<uint8_t> samples;  // in the device format, kept alive for the chunk
        Mix_Chunk* chunk = nullptr;
    };
    struct Voice {
        int channel;
        int clip;
    };
    int ChannelOf(int voice) const;

    bool open_ = false;
    bool ownsSubsystem_ = false;
    int frequency_ = 0;
    uint16_t format_ = 0;
    int channels_ = 0;
    std::vector<Clip> clips_;
    std::unordered_map<int, Voice> voices_;
    std::vector<int> channelVoice_;  // the latest voice started on each mixer channel
    int nextVoice_ = 0;
};

}  // namespace platform
