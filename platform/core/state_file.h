#pragma once
// The files the game writes into its data folder, other than the store: whole-file state (the
// SDK's consent, the pending reminder) and append-only files (analytics, the log). None of them
// is ever opened through a symbolic link: a link planted in the data folder must not send the
// game's writes to a file outside it.
//
// Whole-file state is written beside the file under a fresh name, flushed, synced and renamed
// over it, then the folder is synced: a kill, a crash or a full disk leaves the old file or the
// new one, never a part of one, and the rename replaces a link in the file's place instead of
// writing through it. A file found damaged (not a regular file, too large, not what its reader
// expects) is moved aside with a logged error naming it, and the game goes on with defaults.
//
//   if (auto error = platform::WriteFileAtomically(path, text); !error.empty()) Log::Error(...);
//   auto read = platform::ReadStateFile(path);
//   if (read.status == StateFileRead::Status::Damaged) MoveDamagedFileAside(path, sender,
//   read.error);

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Empty on success, else why not ("No space left on device"; the caller names the file). The
// old file is left as it was.
std::string WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

struct StateFileRead {
    enum class Status { Missing, Ok, Damaged };
    Status status = Status::Missing;
    std::string text;
    std::string error;  // why it is damaged: "it is a folder", "it is a symbolic link", ...
};
// Reads a state file: a regular file, not a link, of at most `maxBytes`.
StateFileRead ReadStateFile(const std::filesystem::path& path, size_t maxBytes = 1 << 20);

// Renames what is at `path` (a file, a folder, a link) to "<path>.corrupt-<UTC time>" and logs an
// error from `sender` naming both and `reason`; returns the new name, or nothing (also logged)
// when it could not be moved.
std::optional<std::filesystem::path> MoveDamagedFileAside(const std::filesystem::path& path,
                                                          std::string_view sender,
                                                          std::string_view reason);
// "<path>.corrupt-<UTC time>", with a number added while that name is taken.
std::filesystem::path AsideName(const std::filesystem::path& path);

// A file that only grows. Every write is checked; the caller reports Error().
class AppendFile {
public:
    AppendFile() = default;
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Opens or creates `path` for appending (emptied first with `truncate`); false (see Error())
    // for a link, a folder, a FIFO or anything else that is not a regular file.
    bool Open(const std::filesystem::path& path, bool truncate = false);
    // Writes all of `bytes` or fails (a full disk): false, with Error() saying why.
    bool Append(std::string_view bytes);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    const std::filesystem::path& Path() const { return path_; }
    const std::string& Error() const { return error_; }

private:
    int fd_ = -1;
    std::filesystem::path path_;
    std::string error_;
};

}  // namespace platform
