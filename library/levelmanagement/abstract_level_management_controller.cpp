/*
 * Keeps the player's place in the level order in the preference store and turns that place into a
 * loaded, running level. Inject has to come before Awake, because Awake reads through Store(),
 * which falls back to the default store until one is injected. A load starts in
 * LoadCurrentLevelRaw, which passes a wrapper to LoadLevelRaw; that one opens the scene, finds its
 * level by instance id, lists it in loadedLevels and waits a frame before it resolves. A rejection
 * travels back to LoadCurrentLevelRaw, which tries the next entry. UnloadLevel takes the level off
 * the list again.
 */
#include "library/levelmanagement/abstract_level_management_controller.h"

#include <memory>

#include <fmt/format.h>

#include <algorithm>

#include "library/utilities/async_operations.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/di/scene_context.h"
#include "platform/store/preference_store.h"

namespace corvane {

// The three resolved pointers may stay null when nothing is bound, and their users check for that.
// The container's address is kept, so the container must outlive the loads started through it.
void AbstractLevelManagementController::Inject(platform::di::Container& container) {
    sceneLoader = &container;
    levelManagementSettings = container.TryResolve<LevelManagementSettings>();
    abstractProgressionHandler = container.TryResolve<AbstractProgressionHandler>();
    if (abstractProgressionHandler) abstractProgressionHandler->SetLevelManagementController(this);
    if (auto* store = container.TryResolve<platform::PreferenceStore>()) store_ = store;
}

platform::PreferenceStore& AbstractLevelManagementController::Store() const {
    return store_ ? *store_ : platform::PreferenceStore::Default();
}

void AbstractLevelManagementController::Awake() {
    levelIndex = Store().GetInt(kLevelIndexKey, 0);
    levelProgression = Store().GetInt(kLevelProgressionKey, 1);
    // Tells OnDestroy that the fields now hold stored values. A controller destroyed before it
    // woke would otherwise write the defaults 0 and 1 over the player's saved progress.
    loaded_ = true;
}

void AbstractLevelManagementController::OnDestroy() {
    if (loaded_) OnSave();
}

const std::vector<LevelWrapper>& AbstractLevelManagementController::OrderedLevels() const {
    // The method returns a reference, so the case without settings needs an empty list that
    // outlives the call.
    static const std::vector<LevelWrapper> none;
    return levelManagementSettings ? levelManagementSettings->orderedLevels : none;
}

void AbstractLevelManagementController::OnSave() {
    Store().SetInt(kLevelIndexKey, levelIndex);
    Store().SetInt(kLevelProgressionKey, levelProgression);
    Store().Save();
}

void AbstractLevelManagementController::SetLevelProgression(int progression) {
    levelProgression = std::max(1, progression);
    OnSave();
}

// With five levels, 5 or 9 becomes 0 and -1 becomes 4. For an empty list each index ends as 0:
// zero and above take the first branch, and below zero max(0, -1) gives 0.
void AbstractLevelManagementController::SetLevelIndex(int index) {
    const int count = static_cast<int>(OrderedLevels().size());
    if (index >= count)
        levelIndex = 0;
    else if (index < 0)
        levelIndex = std::max(0, count - 1);
    else
        levelIndex = index;
    OnSave();
}

void AbstractLevelManagementController::Clear() {
    levelIndex = 0;
    levelProgression = 1;
    OnSave();
    platform::Log::Info("LevelController", "Cleared level to 0, level progression to 1.");
}

AbstractLevel& AbstractLevelManagementController::FirstLoadedLevel() const {
    if (loadedLevels.empty()) throw std::out_of_range("No level is loaded");
    return *loadedLevels.front();
}

platform::Promise<AbstractLevel*> AbstractLevelManagementController::LoadCurrentLevelRaw(
    std::function<void(float)> progress) {
    std::optional<LevelWrapper> wrapper = GetLevelAtIndex(levelIndex);
    if (!wrapper)
        return platform::Promise<AbstractLevel*>::Rejected(
            fmt::format("No level can be loaded: the ordered levels list{} is empty",
                        levelManagementSettings && !levelManagementSettings->sourceFile.empty()
                            ? " of " + levelManagementSettings->sourceFile
                            : std::string()));
    // A level whose scene cannot be loaded (a broken file) must not leave the player on the
    // loading screen: the next levels in the order stand in for it, for this load only, so the
    // stored index still names it once its file is mended.
    platform::Promise<AbstractLevel*> result;
    // The step has to call itself from a callback that runs after this method has returned, so it
    // lives on the heap and captures only a weak pointer to itself.
    auto attempt = std::make_shared<std::function<void(size_t, LevelWrapper)>>();
    std::weak_ptr<std::function<void(size_t, LevelWrapper)>> weakAttempt = attempt;
    // Each load in flight keeps the step that retries it alive, and nothing else does: were the
    // result to hold it too, a load the game quits during would hold itself for ever.
    *attempt = [this, result, weakAttempt, progress](size_t tried, LevelWrapper w) mutable {
        // The weak pointer is locked here, while the caller of this step still owns it. Once the
        // caller returns, the copy in the Catch callback is what keeps the step alive until the
        // load ends.
        LoadLevelRaw(w, progress)
            .Then([result](AbstractLevel* level) mutable { result.Resolve(level); })
            .Catch([this, result, retry = weakAttempt.lock(), tried,
                    w](const std::exception_ptr& error) mutable {
                const auto& levels = OrderedLevels();
                if (!retry || tried + 1 >= levels.size()) {
                    result.Reject(error);
                    return;
                }
                const LevelWrapper& next =
                    levels[(static_cast<size_t>(levelIndex) + tried + 1) % levels.size()];
                platform::Log::Error(
                    *this,
                    fmt::format("Level {} cannot be loaded ({}); playing "
                                "{} in its place.",
                                w.LevelName(), platform::ErrorMessage(error), next.LevelName()));
                (*retry)(tried + 1, next);
            })
            .Done();
    };
    (*attempt)(0, *wrapper);
    return result;
}

platform::Promise<AbstractLevel*> AbstractLevelManagementController::LoadLevelRaw(
    const LevelWrapper& wrapper, std::function<void(float)> progress) {
    using Result = platform::Promise<AbstractLevel*>;
    if (!sceneLoader) return Result::Rejected("Level management has no container to load into");

    const std::string levelName = wrapper.LevelName();
    // The world time makes the id differ between loads of the same level at different times, for
    // example "Tutorial Tap 12.5". The same id is bound into the scene and used below to recognise
    // the level that came from this load.
    const std::string id = fmt::format("{} {}", levelName, static_cast<float>(world().time().time));
    platform::Log::Info(*this, fmt::format("Loading level {} (scene name = \"{}\"). Assigned name "
                                           "in scene = \"{}\".",
                                           levelName, wrapper.SceneName(), id));

    const std::string scene =
        wrapper.ScenePath().empty() ? wrapper.SceneName() : wrapper.ScenePath();
    auto generated = wrapper.GeneratedLevel();
    const int index = levelIndex;
    const int progression = levelProgression;
    auto operation = sceneLoader->LoadSceneAsync(
        scene, [id, levelName, index, progression, generated](platform::di::Container& c) {
            c.Bind<std::string>().WithId("Id").FromValue(id);
            c.Bind<std::string>().WithId("Name").FromValue(levelName);
            c.Bind<int>().WithId("LevelIndex").FromValue(index);
            c.Bind<int>().WithId("LevelProgression").FromValue(progression);
            if (generated) c.Bind<AbstractGeneratedLevel>().FromInstance(generated);
        });

    // The routine ends as soon as the operation is done, without a last call, so the callback must
    // not count on ever receiving exactly 1.
    if (progress)
        StartRoutine([operation, progress] {
            if (operation->IsDone()) return true;
            progress(operation->Progress());
            return false;
        });

    Result result;
    // The load can finish after this controller is gone, so the callback holds a Ref and checks it
    // instead of using `this`.
    platform::Ref<AbstractLevelManagementController> self(this);
    operation->OnCompleted([self, result, id](platform::AsyncOperation& op) mutable {
        AbstractLevelManagementController* controller = self.Get();
        if (op.Failed()) return result.Reject("The level scene failed to load: " + op.Error());
        if (!controller) return result.Reject("Level management ended while a level loaded");
        AbstractLevel* found = nullptr;
        for (AbstractLevel* level : controller->world().FindObjectsOfType<AbstractLevel>(true)) {
            bool known = std::find(controller->loadedLevels.begin(), controller->loadedLevels.end(),
                                   level) != controller->loadedLevels.end();
            // Two loads of the same level at the same world time share an id. Skipping levels
            // already in loadedLevels lets the second load find its own level rather than the
            // first one's.
            if (level->LevelInstanceId == id && !known) {
                found = level;
                break;
            }
        }
        if (!found)
            return result.Reject(
                fmt::format("The scene of level \"{}\" has no level component", id));
        // Without the scene's own context none of the level's installers ran: its character
        // would stand for ever, unable to hear the level start.
        if (std::string why = MissingContext(found->gameObject().GetScene()); !why.empty()) {
            // The level is not in loadedLevels yet, so its scene is unloaded directly and not
            // through UnloadLevel.
            controller->world().scenes().UnloadSceneAsync(found->gameObject().GetScene());
            return result.Reject(why);
        }
        // Listed before the promise settles: LoadedLevels() already contains the level during the
        // frame it needs to start, and the failure path below removes it through UnloadLevel.
        controller->loadedLevels.push_back(found);
        // Its components start on the next frame; a level one of whose components failed to
        // wake or start (disabled, logged) cannot be played and is stood in for like a broken
        // file.
        platform::Ref<AbstractLevel> levelRef(found);
        controller->StartRoutine(
            platform::routines::WaitFrames(1, [self, result, levelRef, id]() mutable {
                AbstractLevel* level = levelRef.Get();
                // The level may have been destroyed during the frame of waiting, which is why it
                // is looked up again through its Ref.
                if (!level) return result.Reject("Level \"" + id + "\" ended while it started");
                platform::Scene* scene = level->gameObject().GetScene();
                if (!scene || scene->FailedComponents() == 0) return result.Resolve(level);
                // The reason is copied out before the unload starts, since the scene that holds it
                // is about to go away.
                std::string why = scene->FirstFailure();
                if (AbstractLevelManagementController* controller = self.Get())
                    controller->UnloadLevel(level).Done();
                result.Reject(fmt::format("Level \"{}\" cannot start: {}", id, why));
            }));
    });
    return result;
}

// An empty answer means no objection, and a null scene gives that too. Only root objects are
// searched, and a context flagged madeForScene does not count as the scene's own.
std::string AbstractLevelManagementController::MissingContext(platform::Scene* scene) {
    if (!scene) return {};
    for (platform::GameObject* root : scene->RootObjects())
        if (auto* context = root->GetComponent<platform::di::SceneContext>();
            context && !context->madeForScene)
            return {};
    return fmt::format(
        "{}: the level scene has no SceneContext object, so none of its "
        "installers ran",
        scene->Path());
}

platform::Promise<> AbstractLevelManagementController::UnloadLevel(AbstractLevel* level) {
    if (!level) return platform::Promise<>::Rejected("No level to unload");
    platform::Log::Info(*this, "Unloading level " + level->LevelInstanceId);
    // Taken off the list before the scene starts to unload, so FirstLoadedLevel cannot hand out a
    // level that is on its way out.
    std::erase(loadedLevels, level);
    return AsyncOperations::GetPromise(
        world().scenes().UnloadSceneAsync(level->gameObject().GetScene()));
}

platform::Promise<> AbstractLevelManagementController::UnloadAllLevels() {
    // UnloadLevel erases from loadedLevels, which would break a loop over that same vector. The
    // steps are therefore collected first and run afterwards. Each holds a Ref, so a level that
    // ended in the meantime counts as unloaded.
    std::vector<std::function<platform::Promise<>()>> steps;
    for (AbstractLevel* level : loadedLevels) {
        platform::Ref<AbstractLevel> ref(level);
        steps.push_back([this, ref] {
            AbstractLevel* alive = ref.Get();
            return alive ? UnloadLevel(alive) : platform::Promise<>::Resolved();
        });
    }
    return platform::Promise<>::Sequence(std::move(steps));
}

}  // namespace corvane
