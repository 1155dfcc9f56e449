#include "platform/audio/sound_bank.h"
#include "platform/audio/wav_decoder.h"
#include "platform/core/content_file.h"

namespace platform {

int NullAudioBackend::LoadClip(const std::string& path, float pitch) {
    // A file a device could not play fails here too (decoded once, as a device would), so
    // content faults show headless and in the content check.
    if (!decoded_.contains(path)) {
        std::string error;
        auto bytes = ReadBoundedFile(path, content_limits::kMediaFileBytes, error);
        if (bytes && DecodeWav(bytes->data(), bytes->size(), 1, {}, error).empty())
            error = path + ": " + error;
        if (!error.empty()) {
            loadError_ = error;
            return -1;
        }
        decoded_.insert(path);
    }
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
