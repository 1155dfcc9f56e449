#include <fstream>

#include "platform/audio/sound_bank.h"

namespace platform {

int NullAudioBackend::LoadClip(const std::string& path, float pitch) {
    // A missing file fails here as it would with a device, so content faults show headless too.
    std::ifstream in(path, std::ios::binary);
    char riff[4] = {};
    if (!in.read(riff, 4) || std::string(riff, 4) != "RIFF") return -1;
    int id = nextClip_++;
    pitchOf_[id] = pitch;
    return id;
}

int NullAudioBackend::Play(int clip, float volume, bool loop) {
    if (!open_ || clip < 0 || clip >= nextClip_) return -1;
    ++plays_;
    lastVolume_ = volume;
    lastPitch_ = pitchOf_[clip];
    int voice = nextVoice_++;
    if (loop) playing_.insert(voice);
    return voice;
}

int RecordingAudioBackend::Play(int clip, float volume, bool loop) {
    int voice = NullAudioBackend::Play(clip, volume, loop);
    if (voice >= 0) starts_.push_back({clip, volume, loop});
    return voice;
}

}  // namespace platform
