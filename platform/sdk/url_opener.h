#pragma once
// Opens a web address with the desktop's URL opener. Only http(s) and mailto addresses are
// opened; anything else is logged and dropped. Tests replace the opener.

#include <functional>
#include <string>

namespace platform {

// True when the address was handed on.
bool OpenUrl(const std::string& url);
// Replaces the desktop opener (null: back to it).
void SetUrlOpener(std::function<bool(const std::string&)> opener);

}  // namespace platform
