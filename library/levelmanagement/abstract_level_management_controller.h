#pragma once
// Keeps the position in the level order ("Level Index", 0-based, wraps) and the player's count
// of levels ("Level Progression", 1-based, only grows) in the preference store, and loads and
// unloads level scenes additively, each as a child container of the game container with the
// level's identity bound: "Id" (instance id), "Name" (level name), "LevelIndex" and
// "LevelProgression" (ints) and, for a generated level, the AbstractGeneratedLevel.
//
// Dependencies are injected: the container that owns the binding loads the scenes; the
// LevelManagementSettings and the AbstractProgressionHandler are resolved from it, and so is a
// platform::PreferenceStore when one is bound (else the default store).

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "library/levelmanagement/abstract_level.h"
#include "library/levelmanagement/abstract_progression_handler.h"
#include "library/levelmanagement/level_management_settings.h"
#include "library/utilities/counters.h"
#include "platform/async/promise.h"
#include "platform/core/object.h"

namespace platform {
class PreferenceStore;
}
namespace platform::di {
class Container;
}

namespace corvane {

// The endless sequence of wrappers from the current level on (see
// GetLevelWrapperEnumeratorFromCurrent).
class LevelWrapperEnumerator {
public:
    using Lookup = std::function<std::optional<LevelWrapper>(int index, int progression)>;
    LevelWrapperEnumerator(Lookup lookup, int index, int progression)
        : lookup_(std::move(lookup)), index_(index), progression_(progression) {}
    // The next wrapper; empty only when the list is.
    std::optional<LevelWrapper> Next() {
        auto next = lookup_(index_, progression_);
        index_ = SaturatingAdd(index_, 1);
        progression_ = SaturatingAdd(progression_, 1);
        return next;
    }

private:
    Lookup lookup_;
    int index_;
    int progression_;
};

class AbstractLevelManagementController : public platform::Component {
public:
    static constexpr const char* kLevelIndexKey = "Level Index";
    static constexpr const char* kLevelProgressionKey = "Level Progression";
    static constexpr const char* kLevelOrderSeedKey = "Level Order Seed";

    int LevelIndex() const { return levelIndex; }
    int LevelProgression() const { return levelProgression; }
    // Stores max(1, progression) and saves.
    void SetLevelProgression(int progression);

    const std::vector<AbstractLevel*>& LoadedLevels() const { return loadedLevels; }
    // Throws std::out_of_range when no level is loaded.
    AbstractLevel& FirstLoadedLevel() const;
    // Throws std::out_of_range past the list, std::bad_cast for a level of another type.
    template <class T>
    T& GetLoadedLevel(int index) const {
        return dynamic_cast<T&>(*loadedLevels.at(static_cast<size_t>(index)));
    }

    // Loads GetLevelAtIndex(LevelIndex()); progress (0..1) is reported every frame while it
    // loads. The promise rejects when no level can be loaded, the scene fails, or the level is
    // not a T.
    template <class T = AbstractLevel>
    platform::Promise<T*> LoadCurrentLevel(std::function<void(float)> progress = {}) {
        return Cast<T>(LoadCurrentLevelRaw(std::move(progress)));
    }
    template <class T = AbstractLevel>
    platform::Promise<T*> LoadLevel(const LevelWrapper& wrapper) {
        return Cast<T>(LoadLevelRaw(wrapper, {}));
    }

    // Unloads the level's scene; it leaves LoadedLevels() at once.
    platform::Promise<> UnloadLevel(AbstractLevel* level);
    // One after the other, in load order.
    platform::Promise<> UnloadAllLevels();

    void Save() { OnSave(); }
    // Index 0, progression 1, saved; the order seed stays.
    void Clear();

    // Empty (with an error logged) when the list is empty; an index past the list is repaired
    // to 0 and stored.
    virtual std::optional<LevelWrapper> GetLevelAtIndex(int index) = 0;
    virtual LevelWrapperEnumerator GetLevelWrapperEnumeratorFromCurrent() = 0;
    // Writes index and progression and commits the store.
    virtual void OnSave();
    // Clamps into the list: 0 at or past the end, the last entry below 0; then saves.
    virtual void SetLevelIndex(int index);
    // Once per won level.
    virtual void IncreaseLevel() = 0;

    // Hands a level's start or end to the progression handler (the analytics).
    void TriggerProgressionEvent(const AbstractLevel* level, ProgressionStatus status) {
        if (level && abstractProgressionHandler)
            abstractProgressionHandler->OnLevelProgression(*level, status);
    }

    const LevelManagementSettings* GetLevelManagementSettings() const {
        return levelManagementSettings;
    }
    // The injected store, else the default one.
    platform::PreferenceStore& Store() const;

    void Inject(platform::di::Container& container) override;
    void Awake() override;
    void OnDestroy() override;

protected:
    virtual platform::Promise<AbstractLevel*> LoadLevelRaw(const LevelWrapper& wrapper,
                                                           std::function<void(float)> progress);
    platform::Promise<AbstractLevel*> LoadCurrentLevelRaw(std::function<void(float)> progress);
    const std::vector<LevelWrapper>& OrderedLevels() const;
    // Why a loaded level scene cannot be played for want of its own SceneContext; empty when
    // it has one.
    static std::string MissingContext(platform::Scene* scene);

    template <class T>
    static platform::Promise<T*> Cast(platform::Promise<AbstractLevel*> promise) {
        if constexpr (std::is_same_v<T, AbstractLevel>) {
            return promise;
        } else {
            return promise.Then([](AbstractLevel* level) -> T* {
                auto* typed = dynamic_cast<T*>(level);
                if (!typed) throw std::runtime_error("The loaded level is of another type");
                return typed;
            });
        }
    }

    platform::di::Container* sceneLoader = nullptr;
    const LevelManagementSettings* levelManagementSettings = nullptr;
    AbstractProgressionHandler* abstractProgressionHandler = nullptr;
    std::vector<AbstractLevel*> loadedLevels;
    int levelIndex = 0;
    int levelProgression = 1;
    platform::PreferenceStore* store_ = nullptr;
    bool loaded_ = false;
};

}  // namespace corvane
