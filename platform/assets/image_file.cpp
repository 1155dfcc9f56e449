/*
 * Decodes images with stb_image, whose implementation is compiled into this file with internal
 * linkage. Both loaders, from disk and from memory, hand stb's buffer to TakePixels, which copies
 * it into the caller's struct and frees it.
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

namespace platform {

namespace {

// Takes stb's decoded pixels (or its failure) into `out`, freeing stb's buffer.
bool TakePixels(unsigned char* data, int w, int h, ImagePixels& out, std::string& error) {
    // On failure only the error is written; out keeps what it held.
    if (!data) {
        error = stbi_failure_reason();
        return false;
    }
    out.width = w;
    out.height = h;
    // Widening before multiplying keeps the product out of int arithmetic. A 2 by 3 image copies
    // 24 bytes.
    out.rgba.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    return true;
}

}  // namespace

bool LoadImageRGBA(const std::string& path, ImagePixels& out, std::string& error) {
    int w = 0, h = 0, n = 0;
    // The last argument makes stb deliver four channels whatever the file holds; n receives the
    // file's own count and is not used.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    return TakePixels(data, w, h, out, error);
}

bool DecodeImageRGBA(const std::string& bytes, ImagePixels& out, std::string& error) {
    int w = 0, h = 0, n = 0;
    unsigned char* data =
        stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                              static_cast<int>(bytes.size()), &w, &h, &n, 4);
    return TakePixels(data, w, h, out, error);
}

}  // namespace platform
