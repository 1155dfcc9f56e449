#pragma once
// Reads image files (PNG, JPEG, TGA...) from content into RGBA8 pixels.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct ImagePixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4, top row first
};

// False with the reason in error when the file is missing or not an image.
bool LoadImageRGBA(const std::string& path, ImagePixels& out, std::string& error);
// The same for an image file's bytes already in memory.
bool DecodeImageRGBA(const std::string& bytes, ImagePixels& out, std::string& error);

}  // namespace platform
