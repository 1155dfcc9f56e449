#pragma once
// Where the game's content (scenes, settings, fonts, sounds, texts) is read from.
//
// The way Linux games find their data: a folder given on the command line, else one next to the
// executable (`<exe dir>/content`, or `<exe dir>/../share/stumbrix/content` for an installed
// prefix), else `stumbrix/content` under each of $XDG_DATA_DIRS (default /usr/local/share and
// /usr/share). The build tree holds a `content` link beside its executables.

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// True when the folder looks like the game's content (it holds the settings file).
bool IsContentFolder(const std::filesystem::path& folder);

// The candidate folders in the order they are tried, for the executable in `exeDir`.
std::vector<std::filesystem::path> ContentFolderCandidates(const std::filesystem::path& exeDir);

// The folder holding the running executable (empty when it cannot be told).
std::filesystem::path ExecutableFolder();

// The process-wide content folder: set by SetContentFolder, else found among the candidates
// once; empty when none holds content.
const std::string& ContentFolder();
void SetContentFolder(const std::filesystem::path& folder);

}  // namespace platform
