#pragma once
// Shared pieces of the fuzz targets: each defines LLVMFuzzerTestOneInput over one parser.

#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "platform/core/checked_number.h"
#include "platform/core/log.h"

namespace stx_fuzz {

// Parsers log every complaint; a fuzzer feeds millions of bad inputs, so the lines are dropped.
inline void QuietLog() {
    static const bool once = [] {
        platform::Log::SetStderrEnabled(false);
        return true;
    }();
    (void)once;
}

// A folder of this process's own, emptied for each input (loaders that move bad files aside
// would otherwise fill it).
inline std::filesystem::path FreshFolder() {
    // In memory when the machine has it: the store syncs its file on every commit.
    static const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                                  ? std::filesystem::path("/dev/shm")
                                                  : std::filesystem::temp_directory_path();
    static const std::filesystem::path folder = base / ("stx-fuzz-" + std::to_string(getpid()));
    static const struct Cleanup {
        ~Cleanup() {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } cleanup;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

inline std::filesystem::path WriteInput(const uint8_t* data, size_t size, const char* name) {
    auto path = FreshFolder() / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

// The input as a content file is read: JSON with the number checks; nothing when malformed.
inline std::optional<nlohmann::json> ParseJson(const uint8_t* data, size_t size, const char* name) {
    try {
        return platform::ParseJsonChecked(std::string(reinterpret_cast<const char*>(data), size),
                                          name);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace stx_fuzz
