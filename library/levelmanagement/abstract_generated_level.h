#pragma once
// An authored description of a level built at run time inside a shared scene.

#include <string>

namespace corvane {

class AbstractGeneratedLevel {
public:
    virtual ~AbstractGeneratedLevel() = default;
    bool Enabled() const { return enable; }

    // The asset's name; a generated level's wrapper answers it as the level name.
    std::string name;
    bool enable = true;
};

}  // namespace corvane
