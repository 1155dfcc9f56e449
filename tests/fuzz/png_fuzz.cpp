// Images from content and archives: whatever a file claims, a decoded picture holds exactly its
// width times height pixels within the sizes the game accepts, and a refused one says why.

#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "platform/assets/image_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    stx_fuzz::QuietLog();
    platform::ImagePixels pixels;
    std::string error;
    const bool decoded = platform::DecodeImageRGBA(
        std::string(reinterpret_cast<const char*>(data), size), pixels, error);
    if (decoded != error.empty()) std::abort();
    if (!decoded) return 0;
    if (pixels.width <= 0 || pixels.height <= 0 || pixels.width > 8192 || pixels.height > 8192)
        std::abort();
    if (pixels.rgba.size() != static_cast<size_t>(pixels.width) * pixels.height * 4) std::abort();
    return 0;
}
