#include "platform/audio/wav_decoder.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace platform {

namespace {

uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
void WriteU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// SDL allocates what a chunk header claims before reading it: a 50-byte file claiming 4 GB of
// samples would take 4 GB. Claims beyond the end of the file are cut to what the file holds.
// SDL also reads a file whose RIFF header is missing (it starts at "WAVE"), so those too.
std::vector<uint8_t> WithChunkSizesInBounds(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out(data, data + size);
    size_t at = 0;
    if (size >= 12 && std::memcmp(out.data(), "RIFF", 4) == 0) {
        WriteU32(&out[4], static_cast<uint32_t>(size - 8));
        at = 12;
    } else if (size >= 4 && std::memcmp(out.data(), "WAVE", 4) == 0) {
        at = 4;
    } else {
        return out;
    }
    while (at + 8 <= size) {
        const size_t room = size - at - 8;
        uint32_t length = ReadU32(&out[at + 4]);
        if (length > room) {
            length = static_cast<uint32_t>(room);
            WriteU32(&out[at + 4], length);
        }
        at += 8 + static_cast<size_t>(length) + (length & 1);
    }
    return out;
}

}  // namespace

std::vector<uint8_t> DecodeWav(const void* data, size_t size, float pitch,
                               const AudioDeviceFormat& device, std::string& error) {
    if (!data || size == 0 || size > static_cast<size_t>(INT32_MAX)) {
        error = "empty file";
        return {};
    }
    const std::vector<uint8_t> file =
        WithChunkSizesInBounds(static_cast<const uint8_t*>(data), size);
    SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
    SDL_AudioSpec wavFormat;
    Uint8* raw = nullptr;
    Uint32 len = 0;
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &wavFormat, &raw, &len)) {
        error = std::string("not a readable WAV file: ") + SDL_GetError();
        return {};
    }
    std::unique_ptr<Uint8, void (*)(Uint8*)> wav(raw, SDL_FreeWAV);
    // Whole frames only: a data chunk cut mid-frame would have the converter read past it.
    const Uint32 frameBytes = std::max<Uint32>(
        1, static_cast<Uint32>(SDL_AUDIO_BITSIZE(wavFormat.format) / 8) * wavFormat.channels);
    len -= len % frameBytes;
    // An empty data chunk comes back as a null buffer, which the mixer must never see.
    if (!raw || len == 0) {
        error = "no samples in its data chunk";
        return {};
    }
    // Resample to the source rate divided by the pitch by first converting to float mono.
    SDL_AudioCVT toFloat;
    if (SDL_BuildAudioCVT(&toFloat, wavFormat.format, wavFormat.channels, wavFormat.freq,
                          AUDIO_F32SYS, 1, wavFormat.freq) < 0) {
        error = std::string("unsupported sample format: ") + SDL_GetError();
        return {};
    }
    std::vector<uint8_t> work(static_cast<size_t>(len) * std::max(1, toFloat.len_mult));
    std::memcpy(work.data(), raw, len);
    wav.reset();
    toFloat.buf = work.data();
    toFloat.len = static_cast<int>(len);
    if (toFloat.needed && SDL_ConvertAudio(&toFloat) != 0) {
        error = std::string("cannot convert its samples: ") + SDL_GetError();
        return {};
    }
    size_t frames =
        static_cast<size_t>(toFloat.needed ? toFloat.len_cvt : toFloat.len) / sizeof(float);
    std::vector<float> mono(frames);
    std::memcpy(mono.data(), work.data(), frames * sizeof(float));
    pitch = std::clamp(pitch, 0.25f, 4.0f);
    size_t outFrames = static_cast<size_t>(static_cast<double>(frames) / pitch);
    if (outFrames == 0) {
        error = "no samples in its data chunk";
        return {};
    }
    std::vector<float> shifted(outFrames);
    for (size_t i = 0; i < outFrames; ++i) {
        double src = static_cast<double>(i) * pitch;
        size_t a = static_cast<size_t>(src);
        double t = src - static_cast<double>(a);
        float s0 = a < frames ? mono[a] : 0, s1 = a + 1 < frames ? mono[a + 1] : 0;
        shifted[i] = static_cast<float>(s0 + (s1 - s0) * t);
    }
    SDL_AudioCVT toDevice;
    const SDL_AudioFormat deviceFormat = device.format ? device.format : AUDIO_S16SYS;
    if (SDL_BuildAudioCVT(&toDevice, AUDIO_F32SYS, 1, wavFormat.freq, deviceFormat,
                          static_cast<Uint8>(device.channels), device.frequency) < 0) {
        error = std::string("cannot convert to the device: ") + SDL_GetError();
        return {};
    }
    size_t bytes = shifted.size() * sizeof(float);
    std::vector<uint8_t> out(bytes * static_cast<size_t>(std::max(1, toDevice.len_mult)));
    std::memcpy(out.data(), shifted.data(), bytes);
    toDevice.buf = out.data();
    toDevice.len = static_cast<int>(bytes);
    size_t outBytes = bytes;
    if (toDevice.needed) {
        if (SDL_ConvertAudio(&toDevice) != 0) {
            error = std::string("cannot convert to the device: ") + SDL_GetError();
            return {};
        }
        outBytes = static_cast<size_t>(toDevice.len_cvt);
    }
    out.resize(outBytes);
    if (out.empty()) error = "no samples in its data chunk";
    return out;
}

}  // namespace platform
