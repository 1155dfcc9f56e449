/*
 * Fills in entries of the level order from a scene path or a generated level, and copies them for
 * authoring.
 */
#include "library/levelmanagement/level_wrapper.h"

#include <filesystem>

namespace corvane {

LevelWrapper::LevelWrapper(std::string path) {
    SetScenePath(std::move(path));
}

LevelWrapper::LevelWrapper(std::shared_ptr<AbstractGeneratedLevel> generated, std::string name)
    : isConstructed(true), generatedLevel(std::move(generated)), sceneName(std::move(name)) {}

void LevelWrapper::SetScenePath(std::string path) {
    scenePath = std::move(path);
    // "Scenes/Level_03.unity" gives the scene name "Level_03".
    sceneName = std::filesystem::path(scenePath).stem().string();
    isConstructed = true;
}

std::string LevelWrapper::LevelName() const {
    return IsGeneratedLevel() ? generatedLevel->name : sceneName;
}

void LevelWrapper::CopySettingsFrom(const LevelWrapper& other) {
    enabledOnSecondPlaythrough = other.enabledOnSecondPlaythrough;
    repeatInfinitely = other.repeatInfinitely;
}

LevelWrapper LevelWrapper::Clone() const {
    LevelWrapper copy = *this;
    // The copy takes index 0 because its place in an order is its own; a generated level stays
    // shared with the original.
    copy.levelIndex = 0;
    return copy;
}

}  // namespace corvane
