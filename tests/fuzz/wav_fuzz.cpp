// The WAV loader: decoding to the mixer's format at two pitches never hands back a buffer that
// does not hold whole device frames.

#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "platform/audio/wav_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    stx_fuzz::QuietLog();
    const platform::AudioDeviceFormat device{22050, 0, 2};
    for (float pitch : {1.0f, 1.5f}) {
        std::string error;
        auto samples = platform::DecodeWav(data, size, pitch, device, error);
        if (samples.size() % 4 != 0) std::abort();
        if (samples.empty() == error.empty()) std::abort();
    }
    return 0;
}
