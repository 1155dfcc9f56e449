#pragma once
// The folder that holds the player's saves. Defaults to $XDG_DATA_HOME/stumbrix, else
// ~/.local/share/stumbrix; --data-dir overrides it for the whole run through SetDataFolder.
// The log goes to $XDG_STATE_HOME/stumbrix (else ~/.local/state/stumbrix), or into the data
// folder when --data-dir names one.

#include <filesystem>

namespace platform {

// The data folder, created (with its parents) when missing. When it cannot be created the
// error is logged and the path is returned anyway, so callers fail on their own open.
std::filesystem::path DataFolder();

// Overrides the data folder for the rest of the run (an empty path restores the default).
// Closes the default preference store, so the next PreferenceStore::Default() opens the one in
// the new folder; uncommitted writes to the old one are dropped, as at a crash.
void SetDataFolder(const std::filesystem::path& folder);

// The folder for the log file, created when missing. Logs left beside the saves by earlier
// versions are moved into it the first time.
std::filesystem::path LogFolder();

// Tells the platform that files of the data folder changed. In a browser the folder lives in
// memory over IndexedDB, and this starts the copy that makes the change survive a reload;
// elsewhere the file system already holds it.
void DataFolderChanged();

}  // namespace platform
