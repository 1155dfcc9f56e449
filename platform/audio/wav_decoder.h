#pragma once
// WAV files decoded into the sample format of the audio device, resampled for a pitch variant.
// Kept apart from the mixer so that damaged files can be checked without a sound card.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct AudioDeviceFormat {
    int frequency = 22050;
    uint16_t format = 0;  // an SDL audio format; 0 is signed 16-bit in the machine's byte order
    int channels = 2;
};

// The samples of a WAV file image in the device format; empty, with `error` saying why, when the
// image is not a WAV SDL reads, or holds no samples at all.
std::vector<uint8_t> DecodeWav(const void* data, size_t size, float pitch,
                               const AudioDeviceFormat& device, std::string& error);

}  // namespace platform
