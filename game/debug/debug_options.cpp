/*
 * Fills the in-game debug panel with options whose callbacks look up level management, data models
 * or game container services at the moment they are used. Register drops any earlier registration,
 * stores the world and registry, then adds the options under one owner pointer, which Unregister
 * later uses to remove them together. The lookup helpers throw std::runtime_error when their
 * target is not loaded, so an option may be listed before its target exists but fails if used too
 * early. FinishLevel catches that exception and logs it, while the other actions let it through.
 * Setters raise PropertyChanged after a successful write so that shown values refresh.
 */
#include "game/debug/debug_options.h"

#include <stdexcept>
#include <type_traits>

#include "game/flow/game_controller.h"
#include "game/flow/settings.h"
#include "game/levels/level_controller.h"
#include "game/monetisation/aft/aft_controller.h"
#include "game/monetisation/pellow_mixel_mediator.h"
#include "game/monetisation/rating_controller.h"
#include "library/levelmanagement/abstract_level.h"
#include "library/levelmanagement/abstract_level_management_controller.h"
#include "library/persistence/data_clear_event.h"
#include "library/persistence/data_model.h"
#include "library/persistence/skin_data_models.h"
#include "platform/core/log.h"
#include "platform/core/wall_clock.h"
#include "platform/core/world.h"
#include "platform/debug/debug_options.h"
#include "platform/di/container.h"
#include "platform/di/scene_context.h"
#include "platform/store/preference_store.h"

namespace stumbrix {

namespace {

constexpr const char* kLevels = "Levels";

// Searches the world on each call, so no pointer can go stale when scenes change. Throwing in
// place of returning null lets callers chain straight onto the result.
corvane::AbstractLevelManagementController& LevelManagement(platform::World& world) {
    auto* lm = world.FindObjectOfType<corvane::AbstractLevelManagementController>(true);
    if (!lm) throw std::runtime_error("no level management controller is loaded");
    return *lm;
}

template <class Model>
Model& FindModel(platform::World& world) {
    auto* model = world.FindObjectOfType<Model>(true);
    if (!model) throw std::runtime_error("no model of this kind is loaded");
    return *model;
}

// Callers must test the result: it is null while no scene named "Main Scene" is found, and the
// lookup depends on that exact name.
platform::di::Container* GameContainer(platform::World& world) {
    auto* main = world.scenes().GetSceneByName("Main Scene");
    return main ? platform::di::ContainerOfScene(main) : nullptr;
}

// A missing container and a missing binding end in the same exception. `what` only words its text:
// "mediator" gives "no mediator is loaded".
template <class T>
T& FromGame(platform::World& world, const char* what) {
    auto* c = GameContainer(world);
    auto* t = c ? c->TryResolve<T>() : nullptr;
    if (!t) throw std::runtime_error(std::string("no ") + what + " is loaded");
    return *t;
}

// One option per variable, each going through the live model: a write fires the model's change
// event (the coin counter, the worn skin follow at once) and is saved, so it survives a restart.
template <class Model>
void AddModelOptions(DebugOptions& options, platform::World& world,
                     platform::DebugOptionsRegistry& registry, const std::string& category) {
    using Value = corvane::DeclaredDataModel::Value;
    const Model probe;  // only its variable list is read; it never touches the store
    for (const auto& v : probe.Variables()) {
        // Copied, and captured by value below, because the callbacks outlive both this loop and
        // `probe`.
        const std::string name = v.name;
        const std::string label = v.debugOptionName;
        // The world is held by reference, so it must stay alive until Unregister has removed these
        // options.
        auto get = [&world, name]() { return FindModel<Model>(world).GetValue(name); };
        // The order counts: the value is set and saved before the event goes out, so a listener
        // that reads back gets the new one. The event carries the label, not the variable name,
        // because the option is listed under the label.
        auto set = [&world, &options, name, label](const Value& value) {
            auto& model = FindModel<Model>(world);
            model.SetValue(name, value);
            model.Save();
            options.OnPropertyChanged(label);
        };
        // The declared type picks the kind of option. Each getter's std::get must name the type
        // the variable really holds, or it throws when the panel reads the value.
        switch (v.type) {
            case corvane::Types::Int:
                registry.AddInt(
                    category, label, [get] { return std::get<int>(get()); },
                    [set](int x) { set(Value(x)); }, &options);
                break;
            case corvane::Types::Float:
                registry.AddFloat(
                    category, label, [get] { return std::get<float>(get()); },
                    [set](float x) { set(Value(x)); }, &options);
                break;
            case corvane::Types::Bool:
                registry.AddBool(
                    category, label, [get] { return std::get<bool>(get()); },
                    [set](bool x) { set(Value(x)); }, &options);
                break;
            case corvane::Types::String:
                registry.AddString(
                    category, label, [get] { return std::get<std::string>(get()); },
                    [set](const std::string& x) { set(Value(x)); }, &options);
                break;
        }
    }
}

}  // namespace

// Built on first use and shared from then on. The registered callbacks capture this object's
// address, so it has to outlive the registration.
DebugOptions& DebugOptions::Current() {
    static DebugOptions options;
    return options;
}

platform::World& DebugOptions::World() const {
    if (!world_) throw std::runtime_error("the debug options are not registered");
    return *world_;
}

// Neither the world nor the registry is owned; both must stay alive until Unregister or the next
// Register, which still calls the old registry.
void DebugOptions::Register(platform::World& world, platform::DebugOptionsRegistry& registry) {
    // Has to run before the members are overwritten, since it removes the old options through the
    // old registry_ pointer.
    Unregister();
    world_ = &world;
    registry_ = &registry;
    auto& r = registry;
    // The last argument is the owner that Unregister hands to RemoveOwner. An option added under
    // another pointer would not be covered by that call.
    r.AddAction(
        "Data", "ClearAllData", [this] { ClearAllData(); }, this);

    r.AddInt(
        kLevels, "LevelIndex", [this] { return LevelIndex(); }, [this](int v) { SetLevelIndex(v); },
        this);
    r.AddInt(
        kLevels, "LevelProgression", [this] { return LevelProgression(); },
        [this](int v) { SetLevelProgression(v); }, this);
    r.AddAction(
        kLevels, "PlayLevelAtIndex", [this] { PlayLevelAtIndex(); }, this);
    r.AddAction(
        kLevels, "FinishLevelSuccess", [this] { FinishLevelSuccess(); }, this);
    r.AddAction(
        kLevels, "FinishLevelFail", [this] { FinishLevelFail(); }, this);
    r.AddAction(
        kLevels, "ClearLevelData", [this] { ClearLevelData(); }, this);

    AddModelOptions<corvane::SkinDefaultDataModel>(*this, world, r, "SkinDefaultDataModel");
    AddModelOptions<corvane::SkinUltimateDataModel>(*this, world, r, "SkinUltimateDataModel");
    AddModelOptions<corvane::DataModel>(*this, world, r, "DataModel");

    // The run's reminder settings: the same record the reminder manager holds, in memory only.
    auto settings = [this]() -> Settings& {
        auto* c = GameContainer(World());
        auto* s = c ? c->TryResolve<Settings>() : nullptr;
        if (!s) throw std::runtime_error("no game settings are loaded");
        return *s;
    };
    // The callbacks copy the `settings` lambda because it is a local of Register; a reference to
    // it would dangle once Register returns. The same holds for `aft` below.
    r.AddBool(
        "Notifications", "IsNotificationEnabled",
        [settings] { return settings().IsNotificationEnabled; },
        [this, settings](bool v) {
            settings().IsNotificationEnabled = v;
            OnPropertyChanged("IsNotificationEnabled");
        },
        this);
    r.AddInt(
        "Notifications", "NotificationTimeIntervalInMinutes",
        [settings] { return settings().NotificationTimeIntervalInMinutes; },
        [this, settings](int v) {
            settings().NotificationTimeIntervalInMinutes = v;
            OnPropertyChanged("NotificationTimeIntervalInMinutes");
        },
        this);

    // Ad-free time, through its controller: a write is stored at once. The clock moves the
    // extensions' refill along (a real day would take a day).
    auto aft = [this]() -> aft::AFTController& {
        return FromGame<aft::AFTController>(World(), "ad-free time");
    };
    r.AddFloat(
        "Ad Free Time", "SecondsLeft", [aft] { return aft().TimeLeft(); },
        [this, aft](float v) {
            aft().SetTimeLeft(v);
            OnPropertyChanged("SecondsLeft");
        },
        this);
    r.AddInt(
        "Ad Free Time", "ExtendsCount", [aft] { return aft().ExtendsCount(); },
        [this, aft](int v) {
            aft().SetExtendsCount(v);
            OnPropertyChanged("ExtendsCount");
        },
        this);
    // Edited as text: FormatUtc on reading, ParseUtc on writing. Text that does not parse is
    // logged and dropped before the controller is touched, so the old time stays and no change is
    // announced.
    r.AddString(
        "Ad Free Time", "ExtendsResetTime",
        [aft] { return platform::WallClock::FormatUtc(aft().ExtendsResetTime()); },
        [this, aft](const std::string& v) {
            auto when = platform::WallClock::ParseUtc(v);
            if (!when) {
                platform::Log::Error(*this,
                                     "ExtendsResetTime takes a UTC time such as "
                                     "2030-06-01T12:00:00Z, not \"" +
                                         v + "\"");
                return;
            }
            aft().SetExtendsResetTime(*when);
            OnPropertyChanged("ExtendsResetTime");
        },
        this);
    // Each press moves the clock on by 3600 seconds, so 24 presses make a day.
    r.AddAction(
        "Ad Free Time", "ClockPlusOneHour",
        [this] { platform::WallClock::Of(World()).Advance(3600); }, this);

    r.AddAction(
        "AB testing", "OpenMenu",
        [this] { FromGame<PellowMixelMediator>(World(), "mediator").ShowAbTestDebugWindow(); },
        this);
    r.AddAction(
        "App Rater", "ForceShowAppRater",
        [this] { FromGame<RatingController>(World(), "rating controller").ForceShow(); }, this);
}

// May be called with nothing registered, as Register does the first time. Afterwards IsRegistered
// is false and World() throws.
void DebugOptions::Unregister() {
    if (registry_) registry_->RemoveOwner(this);
    registry_ = nullptr;
    world_ = nullptr;
}

// Needs no registered world, unlike the level actions. The store comes from the loaded DataModel
// when there is one, so the wipe hits the store that model uses; otherwise the default store is
// cleared.
void DebugOptions::ClearAllData() {
    platform::PreferenceStore* store = nullptr;
    if (world_)
        if (auto* model = world_->FindObjectOfType<corvane::DataModel>(true))
            store = &model->Store();
    corvane::DataClearEvent::ClearAllData(store ? *store : platform::PreferenceStore::Default());
}

int DebugOptions::LevelIndex() const {
    return LevelManagement(World()).LevelIndex();
}

void DebugOptions::SetLevelIndex(int index) {
    LevelManagement(World()).SetLevelIndex(index);
    OnPropertyChanged("LevelIndex");
}

int DebugOptions::LevelProgression() const {
    return LevelManagement(World()).LevelProgression();
}

void DebugOptions::SetLevelProgression(int progression) {
    LevelManagement(World()).SetLevelProgression(progression);
    OnPropertyChanged("LevelProgression");
}

// Both names are raised because each option refreshes under its own; with one left out, its shown
// value could be stale.
void DebugOptions::ClearLevelData() {
    LevelManagement(World()).Clear();
    OnPropertyChanged("LevelIndex");
    OnPropertyChanged("LevelProgression");
}

// Acts on the first loaded level only. With no world, level management or loaded level, the
// exception ends here as a log line such as "FinishLevelFail failed: no level is loaded".
void DebugOptions::FinishLevel(bool success) {
    try {
        auto& lm = LevelManagement(World());
        if (lm.LoadedLevels().empty()) throw std::runtime_error("no level is loaded");
        lm.FirstLoadedLevel().FinishLevel(success);
    } catch (const std::exception& e) {
        platform::Log::Error("DebugOptions",
                             std::string(success ? "FinishLevelSuccess" : "FinishLevelFail") +
                                 " failed: " + e.what());
    }
}

void DebugOptions::PlayLevelAtIndex() {
    auto* c = GameContainer(World());
    auto* game = c ? c->TryResolve<GameController>() : nullptr;
    // Tested from left to right, each check guarding the dereference in the next. The exception
    // goes on to the caller.
    if (!game || !game->CurrentLevel() || !game->CurrentLevel()->IsActivated())
        throw std::runtime_error("a level must be in play to jump from it");
    game->RetryLevel().Done();
}

}  // namespace stumbrix
