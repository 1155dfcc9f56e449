/*
 * Turns an encoded image into RGBA8 pixels through stb_image. Loading from a path only reads the
 * file under a size bound and passes its bytes to the in-memory decoder, which checks the byte
 * count, then the claimed dimensions, and only then decodes. A failed decode leaves the caller's
 * pixels as they were.
 */
#include "platform/assets/image_file.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "platform/core/content_file.h"

#include <fmt/format.h>

#include <cstdint>

namespace platform {

namespace {

constexpr int kLargestSide = 8192;
// Both limits apply: 8192 x 2048 is exactly 16777216 pixels and passes, while 8192 x 8192 fits the
// side limit but is refused.
constexpr int64_t kMostPixels = int64_t{4096} * 4096;

// Takes stb's decoded pixels (or its failure) into `out`, freeing stb's buffer.
bool TakePixels(unsigned char* data, int w, int h, ImagePixels& out, std::string& error) {
    if (!data) {
        const char* why = stbi_failure_reason();
        error = why && *why ? why : "not an image";
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    return true;
}

}  // namespace

bool LoadImageRGBA(const std::string& path, ImagePixels& out, std::string& error) {
    auto bytes = ReadBoundedFile(path, content_limits::kMediaFileBytes, error);
    return bytes && DecodeImageRGBA(*bytes, out, error);
}

bool DecodeImageRGBA(const std::string& bytes, ImagePixels& out, std::string& error) {
    if (bytes.size() > content_limits::kMediaFileBytes) {
        error = "the image file is larger than an image may be";
        return false;
    }
    const auto* data8 = reinterpret_cast<const unsigned char*>(bytes.data());
    // stb takes the length as an int, so the size is checked before this narrowing.
    const int size = static_cast<int>(bytes.size());
    int w = 0, h = 0, n = 0;
    // A few bytes of header can claim a picture of gigabytes; it is measured before decoding.
    if (stbi_info_from_memory(data8, size, &w, &h, &n) &&
        (w > kLargestSide || h > kLargestSide || static_cast<int64_t>(w) * h > kMostPixels)) {
        error = fmt::format("the image claims {} x {} pixels, more than {} x {} or {} in all", w, h,
                            kLargestSide, kLargestSide, kMostPixels);
        return false;
    }
    // The final 4 makes stb deliver four channels whatever the file holds, which TakePixels relies
    // on when copying w * h * 4 bytes. A header that could not be measured also reaches this call,
    // and its failure supplies the reason.
    unsigned char* data = stbi_load_from_memory(data8, size, &w, &h, &n, 4);
    return TakePixels(data, w, h, out, error);
}

}  // namespace platform
