/*
 * Locates the content folder on first use and keeps the answer for the whole process.
 * ContentFolder tries the candidates in order and stores the first that holds the settings file,
 * while SetContentFolder stores its argument without checking it. One mutex guards the stored
 * value.
 */
#include "platform/core/content_folder.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <sstream>
#include <system_error>

#include "platform/core/log.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

std::mutex& Mutex() {
    static std::mutex m;
    return m;
}

// No value means nobody has searched yet; an empty string means there is no folder and no further
// search.
std::optional<std::string>& Chosen() {
    static std::optional<std::string> folder;
    return folder;
}

}  // namespace

bool IsContentFolder(const fs::path& folder) {
    std::error_code error;
    // With an error code, a missing or unreadable path gives false instead of an exception.
    return !folder.empty() && fs::is_regular_file(folder / "settings" / "settings.json", error);
}

std::vector<fs::path> ContentFolderCandidates(const fs::path& exeDir) {
    std::vector<fs::path> out;
    if (!exeDir.empty()) {
        out.push_back(exeDir / "content");
        // The ".." is folded by text alone: /usr/bin gives /usr/share/stumbrix/content.
        out.push_back((exeDir / ".." / "share" / "stumbrix" / "content").lexically_normal());
    }
    const char* env = std::getenv("XDG_DATA_DIRS");
    std::string dirs = env && *env ? env : "/usr/local/share:/usr/share";
    std::stringstream list(dirs);
    for (std::string dir; std::getline(list, dir, ':');)
        // Relative entries are invalid by the base-directory rules.
        if (!dir.empty() && fs::path(dir).is_absolute())
            out.push_back(fs::path(dir) / "stumbrix" / "content");
    return out;
}

fs::path ExecutableFolder() {
    std::error_code error;
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : exe.parent_path();
}

const std::string& ContentFolder() {
    std::lock_guard lock(Mutex());
    auto& chosen = Chosen();
    if (!chosen) {
        auto candidates = ContentFolderCandidates(ExecutableFolder());
        for (const auto& c : candidates) {
            if (IsContentFolder(c)) {
                chosen = fs::absolute(c).lexically_normal().string();
                break;
            }
        }
        if (!chosen) {
            std::string tried;
            for (const auto& c : candidates) tried += (tried.empty() ? "" : ", ") + c.string();
            Log::Error("ContentFolder",
                       "No content folder found (tried " + tried + "); pass --content-dir DIR");
            // Storing the failure keeps later calls from searching and logging again.
            chosen = std::string();
        }
    }
    return *chosen;
}

void SetContentFolder(const fs::path& folder) {
    std::lock_guard lock(Mutex());
    // An empty argument does not bring the search back; it fixes the answer as "none".
    Chosen() = folder.empty() ? std::string() : fs::absolute(folder).lexically_normal().string();
}

}  // namespace platform
