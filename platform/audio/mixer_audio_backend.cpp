/*
 * Plays WAV clips on SDL_mixer channels. LoadClip decodes a file into the format that Open got
 * from the device, and Play hands out voice ids that stay distinct from channel numbers, because
 * channels are reused. Later calls on a voice go through ChannelOf, which turns it back into a
 * channel only while that voice is still the latest there.
 */
#include "platform/audio/mixer_audio_backend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/audio/wav_decoder.h"
#include "platform/core/content_file.h"
#include "platform/core/log.h"

namespace platform {

namespace {
constexpr int kChannels = 32;
}

MixerAudioBackend::~MixerAudioBackend() {
    Close();
}

bool MixerAudioBackend::Open() {
    if (open_) return true;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Warning(*this, std::string("No audio: ") + SDL_GetError());
            return false;
        }
        ownsSubsystem_ = true;
    }
    if (Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 1024) != 0) {
        Log::Warning(*this, std::string("No audio device: ") + Mix_GetError());
        // Undoes only what this object started: a subsystem that was already running is left to
        // its owner.
        if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ownsSubsystem_ = false;
        return false;
    }
    // The device may settle on values other than those requested, so LoadClip decodes to what is
    // read back here.
    Mix_QuerySpec(&frequency_, &format_, &channels_);
    Mix_AllocateChannels(kChannels);
    channelVoice_.assign(kChannels, -1);
    open_ = true;
    return true;
}

void MixerAudioBackend::Close() {
    if (!open_) return;
    // Channels must be silent before their chunks are freed, and chunks go before clips_ because
    // they point into its sample buffers.
    Mix_HaltChannel(-1);
    for (Clip& c : clips_)
        if (c.chunk) Mix_FreeChunk(c.chunk);
    clips_.clear();
    voices_.clear();
    Mix_CloseAudio();
    if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ownsSubsystem_ = false;
    open_ = false;
}

int MixerAudioBackend::LoadClip(const std::string& path, float pitch) {
    if (!open_) return -1;
    std::string error;
    auto bytes = ReadBoundedFile(path, content_limits::kMediaFileBytes, error);
    if (!bytes) {
        loadError_ = error;
        return -1;
    }
    Clip clip;
    clip.samples =
        DecodeWav(bytes->data(), bytes->size(), pitch, {frequency_, format_, channels_}, error);
    if (clip.samples.empty()) {
        loadError_ = path + ": " + error;
        return -1;
    }
    // The chunk borrows the sample buffer without copying it. Moving the clip into clips_ keeps
    // that heap buffer in place, so the pointer stays valid.
    clip.chunk = Mix_QuickLoad_RAW(clip.samples.data(), static_cast<Uint32>(clip.samples.size()));
    if (!clip.chunk) {
        loadError_ = path + ": " + Mix_GetError();
        return -1;
    }
    clips_.push_back(std::move(clip));
    return static_cast<int>(clips_.size()) - 1;
}

int MixerAudioBackend::Play(int clip, float volume, bool loop) {
    if (!open_ || clip < 0 || clip >= static_cast<int>(clips_.size())) return -1;
    int channel = Mix_PlayChannel(-1, clips_[static_cast<size_t>(clip)].chunk, loop ? -1 : 0);
    if (channel < 0) return -1;
    // Rounds to the mixer's 0 to 128 scale: 0.6 gives 76.8 + 0.5, cut to 77.
    Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
    int voice = nextVoice_++;
    voices_[voice] = {channel, clip};
    if (channel < static_cast<int>(channelVoice_.size()))
        channelVoice_[static_cast<size_t>(channel)] = voice;
    // The channel was free, so older voices recorded on it have ended; dropping them keeps at most
    // one voice per channel.
    std::erase_if(voices_,
                  [&](const auto& v) { return v.first != voice && v.second.channel == channel; });
    return voice;
}

// Gives -1 for a voice that was stopped or whose channel has passed to a newer one, so a stale id
// cannot touch another sound.
int MixerAudioBackend::ChannelOf(int voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return -1;
    int ch = it->second.channel;
    if (ch >= static_cast<int>(channelVoice_.size()) ||
        channelVoice_[static_cast<size_t>(ch)] != voice)
        return -1;
    return ch;
}

void MixerAudioBackend::Stop(int voice) {
    int ch = ChannelOf(voice);
    if (ch >= 0) Mix_HaltChannel(ch);
    voices_.erase(voice);
}

void MixerAudioBackend::SetVolume(int voice, float volume) {
    int ch = ChannelOf(voice);
    if (ch >= 0)
        Mix_Volume(ch, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
}

bool MixerAudioBackend::IsPlaying(int voice) const {
    int ch = ChannelOf(voice);
    return ch >= 0 && Mix_Playing(ch) != 0;
}

void MixerAudioBackend::StopAll() {
    if (open_) Mix_HaltChannel(-1);
    voices_.clear();
}

}  // namespace platform
