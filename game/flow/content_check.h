#pragma once
// Reads every scene, template and settings file of a content folder without playing any of it,
// so that a broken file shows up before a player meets it.

#include <string>
#include <vector>

namespace stumbrix {

// Every problem found, each naming its file and the place in it; empty when all is well.
std::vector<std::string> CheckContent(const std::string& contentRoot);

}  // namespace stumbrix
