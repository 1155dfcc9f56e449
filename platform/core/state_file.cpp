/*
 * Turns POSIX file calls into results the game can act on: I/O failures come back as text, a
 * status or false. A whole-file write goes through a temporary file and a rename. A read yields Ok
 * with the text, Missing, or Damaged with a reason that a caller can pass to MoveDamagedFileAside,
 * which takes its new name from AsideName. AppendFile instead holds one descriptor from a
 * successful Open until Close. Both kinds of writing share WriteAll, whose errno must be used or
 * saved before another call can overwrite it.
 */
#include "platform/core/state_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <system_error>

#include "platform/core/log.h"

namespace platform {
namespace {

std::string Reason(int error) {
    return std::strerror(error);
}

// Writes all of `bytes`; false with errno set.
bool WriteAll(int fd, std::string_view bytes) {
    // write may take only part of the data: if 4 of 10 bytes go out, the next pass offers the
    // remaining 6. Empty input succeeds without a call.
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A zero return sets no errno, so one is supplied; otherwise callers would report a
            // stale reason.
            if (n == 0) errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Each phrase carries its article because callers place it after "is" in their messages.
const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a regular file";
}

// Gives, for example, 20300101T120000Z: 16 characters without colons, which sort by time as plain
// text.
std::string UtcStamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &tm);
    return buffer;
}

}  // namespace

std::string WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    // A fresh name made with O_EXCL: nothing already there (a link to elsewhere) is written to.
    std::string temp = path.string() + ".tmp-XXXXXX";
    // mkostemp fills in the X characters in place, so temp then holds the real name for the rename
    // or unlink. Being in the target's folder keeps the rename within one file system.
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return Reason(errno);
    bool ok = WriteAll(fd, bytes) && fsync(fd) == 0;
    // Saved now because close may change errno; it matters only when ok is false.
    int error = errno;
    // A close error counts only if nothing failed before it, so the first cause is the one
    // reported.
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && rename(temp.c_str(), path.c_str()) != 0) {
        error = errno;
        unlink(temp.c_str());
        return "cannot replace it: " + Reason(error);
    }
    if (!ok) {
        unlink(temp.c_str());
        return Reason(error);
    }
    // The rename itself reaches the disk with its folder.
    std::filesystem::path folder = path.parent_path();
    // A bare name such as "state.json" has an empty parent, hence ".". Failure here is not
    // reported: the new file is already in place.
    int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return {};
}

StateFileRead ReadStateFile(const std::filesystem::path& path, size_t maxBytes) {
    StateFileRead out;
    // Not blocking: a FIFO in the file's place must not hang the start.
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Leaves the default Missing status with no error, so a first start is not treated as
        // damage.
        if (errno == ENOENT) return out;
        out.status = StateFileRead::Status::Damaged;
        out.error = errno == ELOOP ? std::string("it is a symbolic link")
                                   : "it cannot be read: " + Reason(errno);
        return out;
    }
    // Damaged is assumed until the full text is in, so the failing branches below only set a
    // reason.
    out.status = StateFileRead::Status::Damaged;
    struct stat info {};
    // Asks about the open descriptor, not the path, so the file checked is the one read even if
    // the path is replaced meanwhile.
    if (fstat(fd, &info) != 0) {
        out.error = "it cannot be read: " + Reason(errno);
    } else if (!S_ISREG(info.st_mode)) {
        out.error = fmt::format("it is {}", KindOf(info.st_mode));
    } else if (static_cast<uintmax_t>(info.st_size) > maxBytes) {
        out.error = fmt::format("it is larger than {} bytes", maxBytes);
    } else {
        // The limit was checked first, so it also bounds this allocation; a file of exactly
        // maxBytes is accepted.
        out.text.resize(static_cast<size_t>(info.st_size));
        size_t got = 0;
        while (got < out.text.size()) {
            ssize_t n = read(fd, out.text.data() + got, out.text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        if (got == out.text.size()) {
            out.status = StateFileRead::Status::Ok;
        } else {
            out.error = "it shrank while being read";
            out.text.clear();
        }
    }
    close(fd);
    return out;
}

std::filesystem::path AsideName(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path aside = path;
    aside += ".corrupt-" + UtcStamp();
    // symlink_status does not follow links, so even a dangling link counts as a taken name. A
    // second file set aside within the same second gets the suffix "-2".
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(aside, error)); ++n) {
        aside = path;
        aside += fmt::format(".corrupt-{}-{}", UtcStamp(), n);
    }
    return aside;
}

std::optional<std::filesystem::path> MoveDamagedFileAside(const std::filesystem::path& path,
                                                          std::string_view sender,
                                                          std::string_view reason) {
    std::filesystem::path aside = AsideName(path);
    if (rename(path.c_str(), aside.c_str()) != 0) {
        Log::Error(sender, fmt::format("{} is damaged ({}) and could not be moved aside: {}; "
                                       "defaults are used.",
                                       path.string(), reason, Reason(errno)));
        return std::nullopt;
    }
    Log::Error(sender, fmt::format("{} is damaged ({}); it was moved to {} and defaults are used.",
                                   path.string(), reason, aside.string()));
    return aside;
}

AppendFile::~AppendFile() {
    Close();
}

bool AppendFile::Open(const std::filesystem::path& path, bool truncate) {
    Close();
    path_ = path;
    error_.clear();
    // Not blocking: a FIFO in the file's place must not hang the game (it is refused below).
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                  0644);
    if (fd < 0) {
        error_ = errno == ELOOP ? fmt::format("{} is a symbolic link", path.string())
                                : fmt::format("Cannot open {}: {}", path.string(), Reason(errno));
        return false;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error_ = fmt::format("{} is {}", path.string(), KindOf(info.st_mode));
        close(fd);
        return false;
    }
    // Only now that it is known to be a regular file of its own.
    if (truncate && ftruncate(fd, 0) != 0) {
        error_ = fmt::format("Cannot empty {}: {}", path.string(), Reason(errno));
        close(fd);
        return false;
    }
    // Stored only after every check has passed, so a failed Open leaves the object closed.
    fd_ = fd;
    return true;
}

bool AppendFile::Append(std::string_view bytes) {
    if (fd_ < 0) return false;
    struct stat info {};
    // The size before writing is the rollback point: if 30 of 50 bytes reach a 100-byte file, it
    // is cut back to 100.
    const bool sized = fstat(fd_, &info) == 0;
    if (WriteAll(fd_, bytes)) {
        error_.clear();
        return true;
    }
    error_ = fmt::format("Cannot append to {}: {}", path_.string(), Reason(errno));
    // A line cut short by a full disk would spoil the one after it: take it back (a failure
    // to do so leaves what a crash would).
    if (sized) (void)!ftruncate(fd_, info.st_size);
    return false;
}

void AppendFile::Close() {
    if (fd_ >= 0) close(fd_);
    // Makes repeated calls harmless, which Open and the destructor rely on.
    fd_ = -1;
}

}  // namespace platform
