#include "platform/store/data_folder.h"

#include <fmt/format.h>

#include <cstdlib>
#include <system_error>
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include "platform/core/log.h"
#include "platform/store/preference_store.h"

namespace platform {
namespace {

// Empty means no override. A local static exists from the first call on, whatever order other
// statics are made in.
std::filesystem::path& Override() {
    static std::filesystem::path folder;
    return folder;
}

std::filesystem::path DefaultFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are invalid by the base-directory rules and are ignored.
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "stumbrix";
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset.
    if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "stumbrix";
    Log::Warning("DataFolder", "Neither XDG_DATA_HOME nor HOME is set; using ./stumbrix-data.");
    return std::filesystem::current_path() / "stumbrix-data";
}

std::filesystem::path DefaultLogFolder() {
    const char* xdg = std::getenv("XDG_STATE_HOME");
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "stumbrix";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::filesystem::path(home) / ".local" / "state" / "stumbrix";
    return DefaultFolder();
}

// Logs of earlier versions sat beside the saves; they follow the log to its own folder once,
// so a player's history is not left behind (nor overwritten when the new folder has its own).
void MoveEarlierLogs(const std::filesystem::path& from, const std::filesystem::path& to) {
    for (const char* name : {"stumbrix.log", "stumbrix.log.1"}) {
        std::error_code error;
        const auto old = from / name;
        if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(old, error)) ||
            std::filesystem::exists(to / name, error))
            continue;
        std::filesystem::rename(old, to / name, error);
        if (error) {  // another file system: copy, then let go of the old one
            std::filesystem::copy_file(old, to / name, error);
            if (!error) std::filesystem::remove(old, error);
        }
        if (error)
            Log::Warning("DataFolder", fmt::format("Could not move the earlier log {} to {}: {}",
                                                   old.string(), to.string(), error.message()));
    }
}

}  // namespace

std::filesystem::path LogFolder() {
    // A folder named for the run (tests, a second profile) keeps everything of it together.
    if (!Override().empty()) return DataFolder();
    std::filesystem::path folder = DefaultLogFolder();
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        std::filesystem::create_directories(folder, error);
        if (error) {
            Log::Error("DataFolder", fmt::format("Could not create the log folder {}: {}; the "
                                                 "log stays in the data folder",
                                                 folder.string(), error.message()));
            return DataFolder();
        }
    }
    if (folder != DataFolder()) MoveEarlierLogs(DataFolder(), folder);
    return folder;
}

std::filesystem::path DataFolder() {
    std::filesystem::path folder = Override().empty() ? DefaultFolder() : Override();
    // With an error code these calls report failure without throwing.
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        std::filesystem::create_directories(folder, error);
        if (error)
            Log::Error("DataFolder", fmt::format("Could not create the data folder {}: {}",
                                                 folder.string(), error.message()));
    }
    return folder;
}

void SetDataFolder(const std::filesystem::path& folder) {
    Override() = folder;
    PreferenceStore::ResetDefault();
}

void DataFolderChanged() {
#if defined(__EMSCRIPTEN__)
    EM_ASM({
        if (Module.persistData) Module.persistData();
    });
#endif
}

}  // namespace platform
