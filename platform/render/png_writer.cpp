/*
 * Checks an RGBA buffer and writes it as a PNG through stb_image_write, whose implementation is
 * compiled here with internal linkage. Bad dimensions, a short buffer and a failed write are each
 * logged and return false.
 */
#include "platform/core/log.h"
#include "platform/render/render_backend.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace platform {

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        Log::Error("WritePng", "No image to write to " + path);
        return false;
    }
    // The last argument is the row stride in bytes: 540 tightly packed pixels take 2160.
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        Log::Error("WritePng", "Cannot write " + path);
        return false;
    }
    return true;
}

}  // namespace platform
