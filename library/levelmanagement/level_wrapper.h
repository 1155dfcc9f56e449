#pragma once
// One entry of the authored level order: a level scene, or a generated level in the shared
// generated-level scene.

#include <memory>
#include <string>

#include "library/levelmanagement/abstract_generated_level.h"

namespace corvane {

class LevelWrapper {
public:
    LevelWrapper() = default;
    // A scene level; the scene name is the path's file name without folder and extension.
    explicit LevelWrapper(std::string scenePath);
    // A generated level played inside the scene of that name.
    LevelWrapper(std::shared_ptr<AbstractGeneratedLevel> generatedLevel, std::string sceneName);

    const std::string& SceneName() const { return sceneName; }
    const std::shared_ptr<AbstractGeneratedLevel>& GeneratedLevel() const { return generatedLevel; }
    bool IsGeneratedLevel() const { return generatedLevel != nullptr; }
    bool IsSceneLevel() const { return !IsGeneratedLevel(); }
    bool IsConstructed() const { return isConstructed; }
    const std::string& ScenePath() const { return scenePath; }
    // Also sets the scene name from the path and marks the wrapper constructed.
    void SetScenePath(std::string path);
    int LevelIndex() const { return levelIndex; }
    void SetLevelIndex(int index) { levelIndex = index; }
    bool EnabledOnSecondPlaythrough() const { return enabledOnSecondPlaythrough; }
    bool RepeatInfinitely() const { return repeatInfinitely; }
    // The generated level's name for generated levels, else the scene name.
    std::string LevelName() const;
    int LevelProgression() const { return levelIndex + 1; }

    // Authoring helpers: the two playthrough flags; every field but the index.
    void CopySettingsFrom(const LevelWrapper& other);
    LevelWrapper Clone() const;

    // Fields, in authored order.
    bool enabledOnSecondPlaythrough = true;
    bool repeatInfinitely = false;
    bool isConstructed = false;
    std::shared_ptr<AbstractGeneratedLevel> generatedLevel;
    std::string sceneName;
    std::string scenePath;
    int levelIndex = 0;
};

}  // namespace corvane
