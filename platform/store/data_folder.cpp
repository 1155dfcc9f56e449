/*
 * Picks the data folder on each call, the override first and the environment second, and creates
 * it when it is missing. SetDataFolder changes the override and closes the default preference
 * store, which would otherwise go on using the old folder.
 */
#include "platform/store/data_folder.h"

#include <cstdlib>
#include <system_error>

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

}  // namespace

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

}  // namespace platform
