#pragma once
// Reading files the game is handed (content, archives, recordings, flags' files) within limits.
//
// A path may name a FIFO (the read would wait for a writer for ever), a device (/dev/zero never
// ends), a folder or a file far larger than any the game ships; a path written in content may
// lead out of the content folder ("../../etc/passwd", a symlink). Each is refused with an error
// naming the file, before anything is read.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

namespace content_limits {
// The largest shipped JSON file is under 100 KB; a megabyte-sized scene is already absurd.
inline constexpr std::uintmax_t kJsonFileBytes = 16u << 20;
// Deeper than any scene may nest its objects (64 levels of two JSON levels each) and far below
// what a recursive walk over the document can take on a thread's stack.
inline constexpr int kJsonDepth = 200;
// Sounds, fonts, images.
inline constexpr std::uintmax_t kMediaFileBytes = 64u << 20;
// An archive is held in memory while open; each entry is sized from the archive's own
// directory before anything is inflated.
inline constexpr std::uintmax_t kArchiveBytes = 256u << 20;
inline constexpr std::uintmax_t kArchiveEntryBytes = 32u << 20;
// An hour of touches is a few megabytes.
inline constexpr std::uintmax_t kRecordingBytes = 256u << 20;
}  // namespace content_limits

// The whole file when it is a regular file (after symlinks) of at most maxBytes; otherwise
// nothing, with `error` saying why and naming the file.
std::optional<std::string> ReadBoundedFile(const std::string& path, std::uintmax_t maxBytes,
                                           std::string& error);

// True when `path` names a regular file (after symlinks) of at most maxBytes; `error` says why
// not. For readers that open the file themselves (a decoder, a font library).
bool IsBoundedRegularFile(const std::string& path, std::uintmax_t maxBytes, std::string& error);

// `relative`, a path written in content, joined to `root` when it stays inside it: not absolute,
// no "..", and, once symlinks are followed, still under the folder root resolves to. Nothing,
// with `error` saying why, otherwise. An empty root judges the written path alone.
std::optional<std::filesystem::path> PathInsideFolder(const std::filesystem::path& root,
                                                      const std::string& relative,
                                                      std::string& error);

}  // namespace platform
