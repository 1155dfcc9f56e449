#include "platform/audio/mixer_audio_backend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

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
        if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ownsSubsystem_ = false;
        return false;
    }
    Mix_QuerySpec(&frequency_, &format_, &channels_);
    Mix_AllocateChannels(kChannels);
    channelVoice_.assign(kChannels, -1);
    open_ = true;
    return true;
}

void MixerAudioBackend::Close() {
    if (!open_) return;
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
    SDL_AudioSpec wavFormat;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV(path.c_str(), &wavFormat, &buf, &len)) return -1;
    // Resample to the source rate divided by the pitch by first converting to float mono.
    SDL_AudioCVT toFloat;
    if (SDL_BuildAudioCVT(&toFloat, wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_F32SYS, 1,
                          wavFormat.freq) < 0) {
        SDL_FreeWAV(buf);
        return -1;
    }
    std::vector<uint8_t> work(static_cast<size_t>(len) * std::max(1, toFloat.len_mult));
    std::memcpy(work.data(), buf, len);
    SDL_FreeWAV(buf);
    toFloat.buf = work.data();
    toFloat.len = static_cast<int>(len);
    if (toFloat.needed) SDL_ConvertAudio(&toFloat);
    size_t frames =
        static_cast<size_t>(toFloat.needed ? toFloat.len_cvt : toFloat.len) / sizeof(float);
    const float* mono = reinterpret_cast<const float*>(work.data());
    pitch = std::clamp(pitch, 0.25f, 4.0f);
    size_t outFrames = static_cast<size_t>(static_cast<double>(frames) / pitch);
    std::vector<float> shifted(outFrames);
    for (size_t i = 0; i < outFrames; ++i) {
        double src = static_cast<double>(i) * pitch;
        size_t a = static_cast<size_t>(src);
        double t = src - static_cast<double>(a);
        float s0 = a < frames ? mono[a] : 0, s1 = a + 1 < frames ? mono[a + 1] : 0;
        shifted[i] = static_cast<float>(s0 + (s1 - s0) * t);
    }
    SDL_AudioCVT toDevice;
    if (SDL_BuildAudioCVT(&toDevice, AUDIO_F32SYS, 1, wavFormat.freq, format_,
                          static_cast<Uint8>(channels_), frequency_) < 0)
        return -1;
    size_t bytes = shifted.size() * sizeof(float);
    Clip clip;
    clip.samples.resize(bytes * static_cast<size_t>(std::max(1, toDevice.len_mult)));
    std::memcpy(clip.samples.data(), shifted.data(), bytes);
    toDevice.buf = clip.samples.data();
    toDevice.len = static_cast<int>(bytes);
    size_t outBytes = bytes;
    if (toDevice.needed) {
        SDL_ConvertAudio(&toDevice);
        outBytes = static_cast<size_t>(toDevice.len_cvt);
    }
    clip.samples.resize(outBytes);
    clip.chunk = Mix_QuickLoad_RAW(clip.samples.data(), static_cast<Uint32>(outBytes));
    if (!clip.chunk) return -1;
    clips_.push_back(std::move(clip));
    return static_cast<int>(clips_.size()) - 1;
}

int MixerAudioBackend::Play(int clip, float volume, bool loop) {
    if (!open_ || clip < 0 || clip >= static_cast<int>(clips_.size())) return -1;
    int channel = Mix_PlayChannel(-1, clips_[static_cast<size_t>(clip)].chunk, loop ? -1 : 0);
    if (channel < 0) return -1;
    Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
    int voice = nextVoice_++;
    voices_[voice] = {channel, clip};
    if (channel < static_cast<int>(channelVoice_.size()))
        channelVoice_[static_cast<size_t>(channel)] = voice;
    std::erase_if(voices_,
                  [&](const auto& v) { return v.first != voice && v.second.channel == channel; });
    return voice;
}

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
