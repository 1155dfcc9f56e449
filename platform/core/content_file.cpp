#include "platform/core/content_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// Why a file of this kind and size is refused, or nothing when it may be read.
std::optional<std::string> Refusal(const std::string& path, const struct stat& st,
                                   std::uintmax_t maxBytes) {
    if (!S_ISREG(st.st_mode))
        return fmt::format("{}: is {}, not a file that can be read", path, KindOf(st.st_mode));
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes)
        return fmt::format("{}: is {} bytes, more than the {} bytes such a file may hold", path,
                           st.st_size, maxBytes);
    return std::nullopt;
}

// Closes on every way out.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::optional<std::string> ReadBoundedFile(const std::string& path, std::uintmax_t maxBytes,
                                           std::string& error) {
    // Non-blocking, so opening a FIFO with no writer returns at once instead of waiting.
    Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0) {
        error = fmt::format("{}: cannot open file: {}", path, std::strerror(errno));
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) {
        error = fmt::format("{}: cannot open file: {}", path, std::strerror(errno));
        return std::nullopt;
    }
    if (auto why = Refusal(path, st, maxBytes)) {
        error = *why;
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(static_cast<size_t>(st.st_size));
    char chunk[1 << 16];
    while (true) {
        const ssize_t n = ::read(file.fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = fmt::format("{}: cannot be read: {}", path, std::strerror(errno));
            return std::nullopt;
        }
        if (n == 0) break;
        // A file that grows while it is read is held to the same limit.
        if (bytes.size() + static_cast<size_t>(n) > maxBytes) {
            error = fmt::format("{}: grew past the {} bytes such a file may hold", path, maxBytes);
            return std::nullopt;
        }
        bytes.append(chunk, static_cast<size_t>(n));
    }
    return bytes;
}

bool IsBoundedRegularFile(const std::string& path, std::uintmax_t maxBytes, std::string& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = fmt::format("{}: cannot open file: {}", path, std::strerror(errno));
        return false;
    }
    if (auto why = Refusal(path, st, maxBytes)) {
        error = *why;
        return false;
    }
    return true;
}

std::optional<fs::path> PathInsideFolder(const fs::path& root, const std::string& relative,
                                         std::string& error) {
    const fs::path written(relative);
    if (relative.empty() || written.is_absolute() || written.has_root_name()) {
        error = fmt::format("\"{}\" is not a path inside the content folder", relative);
        return std::nullopt;
    }
    for (const auto& part : written)
        if (part == "..") {
            error = fmt::format("\"{}\" leads out of the content folder", relative);
            return std::nullopt;
        }
    const fs::path joined = root / written;
    if (root.empty()) return joined;  // the written path alone is judged
    // A symlink on the way may still lead out; a path that does not exist yet is judged by
    // the part that does.
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(root, ec);
    if (ec) return joined;  // no folder to be inside of: the read reports the missing file
    const fs::path resolved = fs::weakly_canonical(joined, ec);
    if (ec) return joined;
    auto [rootEnd, at] = std::mismatch(base.begin(), base.end(), resolved.begin(), resolved.end());
    if (rootEnd != base.end()) {
        error = fmt::format("\"{}\" leads out of the content folder (to {})", relative,
                            resolved.string());
        return std::nullopt;
    }
    return joined;
}

}  // namespace platform
