/*
 * Starts the game on a given world and gives the caller a handle for watching and driving it.
 * Booting registers the component and installer names that scene files use, points the world at
 * its content and data folders, starts the SDK and then begins loading scene 0. The returned
 * session answers questions by resolving controllers and screens from the dependency container of
 * "Main Scene", so until that scene is loaded it reports Loading, finds no buttons and has no
 * controller. Lookups share a cache that is emptied whenever the world's component epoch changes.
 * The session keeps a reference to the world, so the world must outlive it.
 */
#include "game/flow/game_boot.h"

#include "game/debug/debug_options.h"
#include "platform/debug/debug_options.h"

#include <filesystem>

#include "game/currency/currency_installer.h"
#include "game/flow/ab_test_controller.h"
#include "game/flow/camera_controller.h"
#include "game/flow/installers.h"
#include "game/flow/loading_screen_controller.h"
#include "game/flow/rv_skip_controller.h"
#include "game/flow/screen_ids.h"
#include "game/flow/start_watchdog.h"
#include "game/levels/finish_view.h"
#include "game/levels/footstep_view.h"
#include "game/levels/game_levels.h"
#include "game/levels/level_bounds.h"
#include "game/levels/level_controller.h"
#include "game/levels/water_view.h"
#include "game/levels/win_controllers.h"
#include "game/monetisation/aft/aft_components.h"
#include "game/monetisation/aft/aft_controller.h"
#include "game/monetisation/aft/aft_views.h"
#include "game/monetisation/hyper_link_opener.h"
#include "game/monetisation/pellow_mixel_mediator.h"
#include "game/player/player_components.h"
#include "game/props/collider_relay.h"
#include "game/props/prop_components.h"
#include "game/skins/classic_skin_progression_sub_screen.h"
#include "game/skins/skin_components.h"
#include "game/skins/ultimate_character_screen.h"
#include "game/ui/ad_load_screen.h"
#include "game/ui/ad_views.h"
#include "game/ui/rv_skip_views.h"
#include "game/ui/screens.h"
#include "game/ui/views.h"
#include "game/world/world_progress_view.h"
#include "library/camera/camera_model.h"
#include "library/levelmanagement/abstract_level_management_controller.h"
#include "library/levelmanagement/level_management_installer.h"
#include "library/screens/animators/fade_screen_element_animator.h"
#include "library/screens/animators/idle_animations.h"
#include "library/screens/animators/move_screen_element_animators.h"
#include "library/screens/animators/scale_screen_element_animator.h"
#include "library/views/shared_views.h"
#include "platform/core/fatal_error.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/di/scene_context.h"
#include "platform/localization/localization.h"
#include "platform/notifications/local_notifications.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/ragdoll/ragdoll_character.h"
#include "platform/render/render_backend.h"
#include "platform/sdk/publisher_sdk.h"
#include "platform/store/data_folder.h"
#include "platform/store/store_commits.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace stumbrix {

using platform::FieldReader;
namespace cs = corvane::screens;

// Fills the fields that a screen inherits from ScreenController, whatever its concrete type, by
// running each described field's own reader against f.
void ReadScreenBase(cs::ScreenController& s, const FieldReader& f) {
    // The field list is built on the first call and shared by later ones, since it depends on the
    // type and not on the screen being read.
    static const auto fields = platform::DescribedFields<cs::ScreenController>();
    for (const auto& field : *fields) field.read(s, f);
}

// Each type describes its own fields (Describe, beside the class); docs/components.md lists them.
void RegisterGameComponents() {
    // The flag belongs to the process, not to a world, so booting a second world in the same
    // process does not register the names again.
    static bool done = false;
    if (done) return;
    // Set before the work starts, so a nested call made during registration returns at once
    // instead of starting over.
    done = true;
    platform::RegisterUiComponents();
    platform::RegisterRenderComponents();
    platform::RegisterPhysicsComponents();
    platform::RegisterRagdollComponents();
    RegisterPlayerComponents();
    RegisterPropComponents();
    RegisterCurrencyAndWorldComponents();
    auto& r = platform::ComponentRegistry::Instance();
    cs::DeclareLibraryAnimators();

    // Screen framework.
    r.Register<cs::ScreenController>("ScreenController");
    r.Register<cs::HidableScreenController>("HidableScreenController");
    r.Register<cs::ScreenElementController>("ScreenElementController");
    r.Register<corvane::views::LevelIncreaseView>("LevelIncreaseView");
    r.Register<cs::ScaleScreenElementAnimator>("ScaleScreenElementAnimator");
    // The library's animators are declared by the single call above; this one comes from the game,
    // so it is declared separately, beside its registration.
    cs::AnimatorType::Declare<UltimateTitleScreenElementAnimator>(
        "UltimateTitleScreenElementAnimator");
    r.Register<UltimateTitleScreenElementAnimator>("UltimateTitleScreenElementAnimator");
    r.Register<cs::FadeScreenElementAnimator>("FadeScreenElementAnimator");
    r.Register<cs::HorizontalScreenElementAnimator>("HorizontalScreenElementAnimator");
    r.Register<cs::VerticalScreenElementAnimator>("VerticalScreenElementAnimator");
    r.Register<cs::ScaleIdleAnimation>("ScaleIdleAnimation");

    // Game screens.
    r.Register<MainScreenController>("MainScreenController");
    r.Register<GameplayScreenController>("GameplayScreenController");
    r.Register<CurrencyScreenController>("CurrencyScreenController");
    r.Register<SettingsScreenController>("SettingsScreenController");
    r.Register<WinScreenController>("WinScreenController");
    r.Register<WorldProgressScreenController>("WorldProgressScreenController");
    RegisterSkinComponents();
    r.Register<RvSkipView>("RvSkipView");
    r.Register<RvSkipAnimator>("RvSkipAnimator");
    r.Register<RvSkipScreenController>("RvSkipScreenController");
    r.Register<AdLoadScreenController>("AdLoadScreenController");
    r.Register<AdLoadAnimator>("AdLoadAnimator");
    r.Register<AdLoadAnimationRelay>("AdLoadAnimationRelay");
    r.Register<BannerSafeArea>("BannerSafeArea");
    r.Register<CrossPromoView>("CrossPromoView");
    r.Register<HyperLinkOpener>("HyperLinkOpener");
    aft::RegisterAftComponents();
    r.Register<SettingsView>("SettingsView");
    r.Register<SoundToggleView>("SoundToggleView");
    r.Register<HapticToggleView>("HapticToggleView");
    r.Register<ButtonView>("ButtonView");
    r.Register<ToggleView>("ToggleView");
    r.Register<TouchEventProvider>("TouchEventProvider");
    r.Register<LoadingScreenController>("LoadingScreenController");
    r.Register<LoadNextSceneController>("LoadNextSceneController");
    // Registered only while the name is free, so a registration made earlier under the same name
    // stays in force.
    if (!r.Has("CameraController")) r.Register<CameraController>("CameraController");

    // Level runtime.
    r.Register<LevelController>("LevelController");
    r.Register<FinishView>("FinishView");
    r.Register<FootstepView>("FootstepView");
    r.Register<LevelBounds>("LevelBounds");
    r.Register<ColliderRelay>("ColliderRelay");
    r.Register<WaterView>("WaterView");
    r.Register<GraveWinController>("GraveWinController");
    r.Register<VendingMachineWinController>("VendingMachineWinController");

    // Installers a scene file can name.
    auto& installers = platform::di::InstallerRegistry::Instance();
    installers.Register<DefaultInstaller>("DefaultInstaller");
    installers.Register<LevelInstaller>("LevelInstaller");
    // This installer takes a reader as well, because it has a setting of its own in the scene
    // file. The lambda asks for the current world and its content root when it runs, not when it
    // is registered, so a root that BootGame sets after registration still counts.
    installers.Register<SettingsInstaller>("SettingsInstaller", [](SettingsInstaller& s,
                                                                   const FieldReader& f) {
        // Relative to the content root, like scenes and templates.
        std::filesystem::path path = f.String("path", "settings/settings.json");
        // With a content root of "content", the default becomes content/settings/settings.json; an
        // absolute path is used as written.
        if (path.is_relative())
            path = std::filesystem::path(platform::World::Current().scenes().ContentRoot()) / path;
        std::string error;
        // On failure s.settings is not assigned, and the loader's error text goes to the fatal
        // error report.
        if (auto settings = TryLoadSettings(path.string(), error))
            s.settings = std::move(*settings);
        else
            platform::FatalError::Report(platform::World::Current(), "Settings", error);
    });
    corvane::LevelManagementInstaller::Register();
    corvane::camera::CameraInstaller::Register();
}

// Position in this list is the scene's build index, and BootGame loads index 0, so the bootstrap
// scene has to stay first.
std::vector<std::string> GameSceneBuildList(const std::string& contentRoot) {
    // The bootstrap scene is 0 and the game scene 1; the levels follow in the authored order.
    std::vector<std::string> list = {"scenes/bootstrap.json", "scenes/main.json"};
    // The first level gets index 2; with three levels the list has five entries and the levels
    // take indexes 2 to 4.
    for (auto& path : GameLevelScenePaths(contentRoot)) list.push_back(path);
    return list;
}

namespace {

// The session BootGame returns. Its queries are const yet fill the lookup cache, which is why the
// cache fields are mutable.
class Session final : public GameSession {
public:
    explicit Session(platform::World& world) : world_(world) {}
    ~Session() override {
        // The watchdog's probe holds a raw pointer to this session, so it is taken away before the
        // session is gone.
        if (auto* watchdog = world_.FindSystem<StartWatchdog>()) watchdog->isStarted = nullptr;
        DebugOptions::Current().Unregister();
    }

    platform::di::Container* GameContainer() const override {
        // Refresh comes first, so a container remembered from before a scene change is dropped
        // rather than returned.
        Refresh();
        if (!container_) {
            // A null answer is not kept as final: while the scene is absent or has no container,
            // each call looks again.
            auto* main = world_.scenes().GetSceneByName("Main Scene");
            container_ = main ? platform::di::ContainerOfScene(main) : nullptr;
        }
        return container_;
    }
    GameController* Controller() const override { return Find<GameController>(); }
    // The order of the tests is the order of precedence. If the settings and main screens are both
    // showing, the answer is Settings; a loading screen anywhere in the world outranks them all.
    FlowScreen CurrentScreen() const override {
        if (world_.FindObjectOfType<LoadingScreenController>()) return FlowScreen::Loading;
        auto shown = [](auto* screen) { return screen && screen->IsShowing(); };
        // Without a game container there is nothing to ask about screens, so the time before the
        // game scene exists counts as loading even with no loading screen object.
        if (!GameContainer()) return FlowScreen::Loading;
        if (shown(Find<SettingsScreenController>())) return FlowScreen::Settings;
        if (shown(Find<WinScreenController>())) return FlowScreen::Win;
        if (shown(Find<MainScreenController>())) return FlowScreen::Main;
        if (shown(Find<GameplayScreenController>())) return FlowScreen::Gameplay;
        return FlowScreen::None;
    }
    bool IsLevelPlaying() const override {
        auto* g = Controller();
        auto* level = g ? g->CurrentLevel() : nullptr;
        // The controller may still hold a level that has been destroyed, so that is checked before
        // the level is asked whether it is activated.
        return level && !level->IsDestroyed() && level->IsActivated();
    }
    std::string CurrentLevelName() const override {
        auto* g = Controller();
        auto* level = g ? g->CurrentLevel() : nullptr;
        return level && !level->IsDestroyed() ? level->LevelName : std::string();
    }
    // Rely on rect only when the result is true, because a button rejected late in the checks has
    // already written its rectangle there. For "Next" the win screen's button is tried first and
    // "SkinNext" second; other roles pass through unchanged.
    bool FindButtonRect(const std::string& role, platform::ScreenRect& rect) const override {
        // Over a skin's progress the win screen's next button is the sub-screen's.
        if (role == "Next" && FindButtonRectOf(role, rect)) return true;
        return FindButtonRectOf(role == "Next" ? "SkinNext" : role, rect);
    }
    // Turns a role into a button and the screen that owns it, then applies the same screen checks
    // to the pair. An unknown role leaves both null and gives false.
    bool FindButtonRectOf(const std::string& role, platform::ScreenRect& rect) const {
        if (!GameContainer()) return false;
        platform::Button* button = nullptr;
        cs::ScreenController* screen = nullptr;
        if (role == "Play") {
            // The comma joins both assignments into one statement under the if, so button and
            // screen are set together or not at all.
            if (auto* s = Find<MainScreenController>()) button = s->playButton, screen = s;
        } else if (role == "Settings") {
            if (auto* s = Find<MainScreenController>()) button = s->settingsButton, screen = s;
        } else if (role == "Next") {
            // A player watches the world-completed celebration before moving on.
            if (auto* s = Find<WinScreenController>(); s && !s->IsCelebratingWorld())
                button = s->nextButton, screen = s;
        } else if (role == "Retry") {
            if (auto* s = Find<GameplayScreenController>()) button = s->retryButton, screen = s;
        } else if (role == "Skip") {
            // The view supplies the button, but the gameplay screen supplies the showing and
            // interactable checks, so both must be found.
            if (auto* v = Find<RvSkipView>(); v && !v->IsAnimating())
                if (auto* s = Find<GameplayScreenController>())
                    button = v->ShownButton(), screen = s;
        } else if (role == "SkipWatch" || role == "SkipReject") {
            if (auto* s = Find<RvSkipScreenController>())
                button = role == "SkipWatch" ? s->rvButton : s->rejectButton, screen = s;
        } else if (role == "Home") {
            if (auto* s = Find<GameplayScreenController>()) button = s->homeButton, screen = s;
        } else if (role.rfind("Skin", 0) == 0) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test: "SkinBuy" passes and "SkipWatch" does not.
            SkinButton(role, button, screen);
        } else if (role.rfind("Aft", 0) == 0) {
            // Ad-free time's popup and banner are views of their own canvas, not screens.
            button = AftButton(role);
            if (!button) return false;
            // With no screen to consult, the checks below are bypassed, and AftButton tests for
            // showing and animating itself.
            return ReachableRect(*button, rect);
        } else if (role.rfind("Ultimate", 0) == 0) {
            if (auto* s = Find<UltimateCharacterScreenController>()) {
                screen = s;
                if (role == "UltimateWatch") button = s->buyButton;
                if (role == "UltimateLoseIt") button = s->rejectRvButton;
                if (role == "UltimateWear") button = s->activateButton;
                if (role == "UltimateKeep") button = s->rejectActivationButton;
            }
        }
        // A screen that is still moving is refused, since the rectangle read now would not be
        // where the button comes to rest.
        if (!button || !screen || !screen->IsShowing() || screen->IsAnimating() ||
            !screen->IsInteractable())
            return false;
        return ReachableRect(*button, rect);
    }
    // A button's rectangle when a finger could press it: shown, interactable, and with nothing
    // (a fading cover, a popup) lying on top.
    bool ReachableRect(platform::Button& button, platform::ScreenRect& rect) const {
        if (!button.gameObject().ActiveInHierarchy() || !button.IsInteractable()) return false;
        auto* rt = button.gameObject().GetComponent<platform::RectTransform>();
        if (!rt) return false;
        rect = rt->ScreenRectangle();
        // A button squeezed to one unit or less in either direction, such as 1 by 40, gives
        // nothing to aim at.
        if (rect.width <= 1 || rect.height <= 1) return false;
        // Only the middle is probed: a button at x 100 with width 60 is tested at x 130, so a
        // cover over one edge does not count as blocking it.
        platform::Vec2 centre{rect.x + rect.width / 2, rect.y + rect.height / 2};
        auto hit = world_.GetSystem<platform::UiSystem>().Raycast(centre);
        // The hit may be a child of the button, such as its label, so the walk climbs from the hit
        // object through its parents until it meets the button. If nothing was hit the loop does
        // not run and the answer is false.
        for (platform::Transform* t = hit.object ? &hit.object->transform() : nullptr; t;
             t = t->Parent())
            if (&t->gameObject() == &button.gameObject()) return true;
        return false;
    }
    // "AftWatch" and "AftDecline" answer the ad-free offer; "AftExtend" is the banner's button.
    platform::Button* AftButton(const std::string& role) const {
        auto* aft = Find<aft::AFTController>();
        if (!aft) return nullptr;
        aft::AFTButtonView* view = nullptr;
        // A finger waits for what is still sliding or popping in, as an eye would.
        if (role == "AftExtend" && aft->banner && aft->banner->IsShown() &&
            !aft->banner->IsAnimating())
            view = aft->banner->rvButton;
        // An active popup leaves the banner's button chosen for "AftExtend"; whether the popup
        // covers it is settled by the raycast in ReachableRect.
        if (aft->popup && aft->popup->IsActive() && !aft->popup->IsAnimating())
            view = role == "AftWatch"     ? aft->popup->confirmButton
                   : role == "AftDecline" ? aft->popup->declineButton
                                          : view;
        return view ? view->button : nullptr;
    }
    void ReportStoredFinishes() override {
        if (auto* g = Controller()) g->ReportStoredFinishes();
    }
    size_t UnreportedFinishes() const override {
        auto* g = Controller();
        // Zero also means that there is no game controller yet, not only that everything has been
        // reported.
        return g ? g->UnreportedFinishes() : 0;
    }
    // The skin offer's buttons; those behind a video only while one can be shown.
    void SkinButton(const std::string& role, platform::Button*& button,
                    cs::ScreenController*& screen) const {
        auto* s = Find<ClassicSkinProgressionSubScreenController>();
        if (!s) return;
        // Set before the role is matched, so an unmatched role returns a screen with a null
        // button, which the caller treats as not found.
        screen = s;
        if (role == "SkinBuy") button = s->buyButton;
        if (role == "SkinNotNow") button = s->notNowButton;
        if (role == "SkinLoseIt") button = s->loseRvButton;
        if (role == "SkinNext") button = s->nextButton;
        if (role != "SkinVideo" || !s->IsShowing()) return;
        // Asked only for this one, on show: the mediator logs every question, and the
        // autoplayer looks for buttons every frame.
        auto* mediator = Find<PellowMixelMediator>();
        if (!mediator || !mediator->IsRvAvailable()) return;
        button = s->buyRvButton;
    }
    void SetLevelFinishedCallback(std::function<void(const LevelFinishedInfo&)> cb) override {
        // Stored before hooking. If the controller does not exist yet, Hook does nothing here and
        // the scene-loaded handler from BootGame calls it again later.
        callback_ = std::move(cb);
        Hook();
    }
    // The game controller is made when the game scene loads; hook it once it exists.
    void Hook() {
        // Repeated calls for the same controller do nothing, while a different controller, as
        // after the game scene is loaded afresh, is hooked in its turn.
        if (auto* g = Controller(); g && g != hooked_) {
            g->SetLevelFinishedCallback([this](const LevelFinishedInfo& info) {
                // callback_ is read when a level finishes, so replacing it needs no new hook, and
                // an empty one simply silences the report.
                if (callback_) callback_(info);
            });
            hooked_ = g;
        }
    }

private:
    // The autoplayer asks for the flow's controllers every frame. What the game container
    // answered stays the answer until a component comes or goes (a scene loads or unloads, an
    // object is made or destroyed); what it did not have yet is asked for again each time.
    template <class T>
    T* Find() const {
        // This call also refreshes the cache, so it must come before any slot is read; otherwise a
        // pointer from an earlier epoch could be returned.
        platform::di::Container* c = GameContainer();
        if (!c) return nullptr;
        // Each type T has its own static, so it takes one number for the life of the process, in
        // order of first use.
        static const size_t slot = nextSlot_++;
        // Slots are numbered across sessions but the vector belongs to one session. A type holding
        // slot 2 makes a new session's empty vector grow to three entries.
        if (slot >= found_.size()) found_.resize(slot + 1, nullptr);
        // A failed resolve stores null, which reads the same as an unasked slot, so the next call
        // tries again.
        if (!found_[slot]) found_[slot] = c->TryResolve<T>();
        // The cast back is valid because a slot is used by one T only and so holds a pointer
        // stored from that same type.
        return static_cast<T*>(found_[slot]);
    }
    void Refresh() const {
        if (epoch_ == world_.ComponentEpoch()) return;
        epoch_ = world_.ComponentEpoch();
        container_ = nullptr;
        // Entries are nulled and the size is kept, since the slot numbers remain in use.
        std::fill(found_.begin(), found_.end(), nullptr);
    }

    platform::World& world_;
    std::function<void(const LevelFinishedInfo&)> callback_;
    // Kept only for comparison in Hook; calls go to the controller that Controller() finds.
    GameController* hooked_ = nullptr;
    static inline size_t nextSlot_ = 0;
    // Starts at the largest 64-bit value, which an epoch counting up from a small number will not
    // equal, so the first Refresh takes the real epoch.
    mutable uint64_t epoch_ = ~uint64_t{0};
    mutable platform::di::Container* container_ = nullptr;
    mutable std::vector<void*> found_;
};

}  // namespace

// The order matters: names, folders, build list, SDK and scene wiring are all set up before the
// first scene load is requested. The session can be returned before loading has finished, so
// callers should expect it to report Loading at first.
std::unique_ptr<GameSession> BootGame(platform::World& world, const GameOptions& options) {
    world.MakeCurrent();
    RegisterGameComponents();
    if (!options.dataFolder.empty()) platform::SetDataFolder(options.dataFolder);
    // Empty: the content folder found beside the executable or in the installed data folders.
    if (!options.contentRoot.empty()) world.scenes().SetContentRoot(options.contentRoot);
    // Read back from the scene system rather than from the options, so the build list and the
    // localization folder use the root actually in force, including one found by default.
    std::string content = world.scenes().ContentRoot();
    world.scenes().SetBuildList(GameSceneBuildList(content));
    auto& localization = world.GetSystem<platform::Localization>();
    localization.SetDirectory(content + "/localization");
    localization.SetLanguage("en");
    if (options.fastLoading) LoadingScreenController::SetMinimumSeconds(0);
    // Every save of a frame joins one commit at its end.
    world.GetSystem<platform::StoreCommits>();
    // Made now so that it sees the first error of the boot.
    world.GetSystem<platform::FatalError>();
    // The SDK starts with the application, before any scene.
    auto& sdk = platform::PublisherSdk::Of(world);
    // Used only when the caller gives no SDK settings: no start delay, consent already given and
    // an interstitial fill of zero.
    platform::SdkConfig quiet;
    quiet.initDelay = 0;
    quiet.consentGiven = true;
    quiet.interstitialFill = 0;
    // The choice is all or nothing. A caller's configuration replaces the quiet one whole, so
    // fields it leaves alone keep the SdkConfig defaults and not the values above.
    sdk.Configure(options.sdk.value_or(quiet));
    // The storage folder is set before Initialize, so the SDK starts with it already in place.
    sdk.SetStorageFolder(options.dataFolder.empty() ? platform::DataFolder().string()
                                                    : options.dataFolder);
    sdk.Initialize();
    platform::LocalNotifications::Of(world).SetStorageFolder(
        options.dataFolder.empty() ? platform::DataFolder()
                                   : std::filesystem::path(options.dataFolder));
    platform::di::InstallSceneWiring(world);

    auto session = std::make_unique<Session>(world);
    // Ownership passes to the caller on return, but the object does not move, so the raw pointer
    // held by the callbacks below stays correct while the session lives.
    Session* raw = session.get();
    world.GetSystem<StartWatchdog>().isStarted = [raw] {
        auto* controller = raw->Controller();
        // A missing controller counts as not started, so the watchdog gets false until the game
        // scene has produced one.
        return controller && controller->IsStarted();
    };
    // The handler already installed is kept and called first, so hooking the session does not
    // displace another listener.
    auto previous = world.scenes().onSceneLoaded;
    world.scenes().onSceneLoaded = [raw, previous](platform::Scene& scene) {
        if (previous) previous(scene);
        // The same scene name that GameContainer looks up; the two must agree, or the level
        // callback would not be attached on load.
        if (scene.Name() == "Main Scene") raw->Hook();
    };
    // Paired with the Unregister call in the session's destructor.
    DebugOptions::Current().Register(world, platform::DebugOptionsRegistry::Instance());
    // Index 0 is the bootstrap scene put first by GameSceneBuildList. Additive loading adds it to
    // the world without replacing scenes already there.
    auto op = world.scenes().LoadSceneAsync(0, platform::LoadSceneMode::Additive);
    // The world is captured by reference, so it must still exist when the load completes. A failed
    // load has no scene to make active, so only the error is reported.
    op->OnCompleted([&world](platform::AsyncOperation& o) {
        if (o.Failed())
            platform::FatalError::Report(world, "BootGame",
                                         "The bootstrap scene could not be loaded: " + o.Error());
        else
            world.scenes().SetActiveScene(o.GetScene());
    });
    return session;
}

}  // namespace stumbrix
