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

void ReadScreenBase(cs::ScreenController& s, const FieldReader& f) {
    s.hideInReverseOrder = f.Bool("hideInReverseOrder", true);
    s.blockInputWhileAnimating = f.Bool("blockInputWhileAnimating", true);
    s.SetIsActive(f.Bool("isActive", true));
}

namespace {

platform::Ease ReadEase(const FieldReader& f, std::string_view key, platform::Ease fallback) {
    std::string name = f.String(key, "");
    if (name.empty()) return fallback;
    if (auto ease = platform::EaseFromName(name)) return *ease;
    f.Fail("unknown ease \"" + name + "\"");
}

template <class T>
void RegisterScreen(const std::string& name,
                    std::function<void(T&, const FieldReader&)> extra = {}) {
    platform::ComponentRegistry::Instance().Register<T>(name, [extra](T& s, const FieldReader& f) {
        ReadScreenBase(s, f);
        if (extra) extra(s, f);
    });
}

void ReadElement(cs::ScreenElementController& e, const FieldReader& f) {
    e.animationDuration = f.Float("animationDuration", 0.3f);
    e.blocksCompletely = f.Bool("blocksCompletely", true);
    e.blockDuration = f.Float("blockDuration", 1);
    e.scaledTime = f.Bool("scaledTime", true);
    e.hasDelay = f.Bool("hasDelay", false);
    e.delayShow = f.Float("delayShow", 0);
    e.delayHide = f.Float("delayHide", 0);
    e.enableInteractions = f.Bool("enableInteractions", false);
    e.SetIsActive(f.Bool("isActive", true));
    std::string animator = f.String("animator", "");
    if (!animator.empty()) {
        e.animatorType = cs::AnimatorType::Find(animator);
        if (e.animatorType.assemblyName.empty()) f.Fail("unknown animator \"" + animator + "\"");
    }
}

void ReadAnimatorBase(cs::AbstractScreenElementAnimator& a, const FieldReader& f) {
    a.idleAnimationType =
        f.Bool("idle", false) ? cs::IdleAnimationTypes::Scale : cs::IdleAnimationTypes::None;
}

}  // namespace

void RegisterGameComponents() {
    static bool done = false;
    if (done) return;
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
    RegisterScreen<cs::ScreenController>("ScreenController");
    RegisterScreen<cs::HidableScreenController>("HidableScreenController");
    r.Register<cs::ScreenElementController>("ScreenElementController", ReadElement);
    r.Register<corvane::views::LevelIncreaseView>(
        "LevelIncreaseView", [](corvane::views::LevelIncreaseView& v, const FieldReader& f) {
            ReadElement(v, f);
            f.ComponentRef("levelText", v.levelText);
        });
    r.Register<cs::ScaleScreenElementAnimator>(
        "ScaleScreenElementAnimator", [](auto& a, const FieldReader& f) {
            ReadAnimatorBase(a, f);
            a.fromScaleModifier = f.Float("fromScaleModifier", 0);
            a.easeShow = ReadEase(f, "easeShow", platform::Ease::OutBack);
            a.easeHide = ReadEase(f, "easeHide", platform::Ease::InBack);
        });
    cs::AnimatorType::Declare(
        {"UltimateTitleScreenElementAnimator", UltimateTitleScreenElementAnimator::Title},
        [](platform::GameObject& go) -> cs::AbstractScreenElementAnimator* {
            return go.AddComponent<UltimateTitleScreenElementAnimator>();
        });
    r.Register<UltimateTitleScreenElementAnimator>(
        "UltimateTitleScreenElementAnimator", [](auto& a, const FieldReader& f) {
            ReadAnimatorBase(a, f);
            a.fromScaleModifier = f.Float("fromScaleModifier", 2.5f);
            a.hideDuration = f.Float("hideDuration", a.hideDuration);
            a.easeShow = ReadEase(f, "easeShow", platform::Ease::OutBack);
            a.easeHide = ReadEase(f, "easeHide", platform::Ease::InBack);
        });
    r.Register<cs::FadeScreenElementAnimator>(
        "FadeScreenElementAnimator", [](auto& a, const FieldReader& f) {
            ReadAnimatorBase(a, f);
            a.fade = f.Vector2("fade", {0, 1});
            a.easeShow = ReadEase(f, "easeShow", platform::Ease::OutQuad);
            a.easeHide = ReadEase(f, "easeHide", platform::Ease::InQuad);
        });
    r.Register<cs::HorizontalScreenElementAnimator>(
        "HorizontalScreenElementAnimator", [](auto& a, const FieldReader& f) {
            ReadAnimatorBase(a, f);
            using D = cs::HorizontalScreenElementAnimator::Directions;
            a.showFrom = f.String("showFrom", "Left") == "Right" ? D::Right : D::Left;
            a.hideTo = f.String("hideTo", "Right") == "Left" ? D::Left : D::Right;
            a.easeShow = ReadEase(f, "easeShow", platform::Ease::OutBack);
            a.easeHide = ReadEase(f, "easeHide", platform::Ease::InBack);
        });
    r.Register<cs::VerticalScreenElementAnimator>(
        "VerticalScreenElementAnimator", [](auto& a, const FieldReader& f) {
            ReadAnimatorBase(a, f);
            using D = cs::VerticalScreenElementAnimator::Directions;
            a.showFrom = f.String("showFrom", "Up") == "Down" ? D::Down : D::Up;
            a.hideTo = f.String("hideTo", "Down") == "Up" ? D::Up : D::Down;
            a.easeShow = ReadEase(f, "easeShow", platform::Ease::OutBack);
            a.easeHide = ReadEase(f, "easeHide", platform::Ease::InBack);
        });
    r.Register<cs::ScaleIdleAnimation>("ScaleIdleAnimation", [](auto& a, const FieldReader& f) {
        a.sizeMultiplier = f.Float("sizeMultiplier", 1.5f);
        a.duration = f.Float("duration", 0.5f);
        a.isEnabled = f.Bool("isEnabled", true);
    });

    // Game screens.
    RegisterScreen<MainScreenController>(
        "MainScreenController", [](MainScreenController& s, const FieldReader& f) {
            f.ComponentRef("playButton", s.playButton);
            f.ComponentRef("settingsButton", s.settingsButton);
            f.ComponentRef("settingsScreen", s.settingsScreenController);
            f.ComponentRef("overlayFadeScreen", s.overlayFadeScreenController);
            f.ComponentRef("currencyElement", s.currencyScreenElement);
            f.ComponentRef("currencyText", s.currencyText);
            f.ObjectRef("worldProgressView",
                        [&s](platform::GameObject* go) { s.worldProgressView = go; });
            f.ObjectRef("title", [&s](platform::GameObject* go) { s.title = go; });
        });
    RegisterScreen<GameplayScreenController>(
        "GameplayScreenController", [](GameplayScreenController& s, const FieldReader& f) {
            f.ComponentRef("objectiveText", s.objectiveText);
            f.ComponentRef("objectiveElement", s.objectiveScreenElement);
            f.ComponentRef("levelText", s.levelText);
            f.ComponentRef("levelElement", s.levelScreenElementController);
            f.ComponentRef("retryButton", s.retryButton);
            f.ComponentRef("homeButton", s.homeButton);
            f.ComponentRef("buttonsElement", s.buttonsScreenElementController);
            f.ComponentRef("failureCardElement", s.failureCardElement);
            f.ComponentRef("failureCardButton", s.failureCardButton);
            s.objectiveReadSeconds = f.Float("objectiveReadSeconds", s.objectiveReadSeconds);
            s.failureCardDelay = f.Float("failureCardDelay", s.failureCardDelay);
        });
    RegisterScreen<CurrencyScreenController>(
        "CurrencyScreenController", [](CurrencyScreenController& s, const FieldReader& f) {
            f.ComponentRef("currencyElement", s.currencyScreenElement);
        });
    RegisterScreen<SettingsScreenController>(
        "SettingsScreenController", [](SettingsScreenController& s, const FieldReader& f) {
            f.ComponentRef("closeButton", s.closeButton);
            f.ComponentRef("background", s.backgroundTouchEventProvider);
        });
    RegisterScreen<WinScreenController>("WinScreenController", [](WinScreenController& s,
                                                                  const FieldReader& f) {
        f.ComponentRef("nextButton", s.nextButton);
        f.ComponentRef("nextElement", s.nextScreenElement);
        f.ComponentRef("titleText", s.titleText);
        f.ComponentRef("worldCompletedText", s.worldCompletedText);
        f.ComponentRef("worldCompletedElement", s.worldCompletedScreenElement);
        f.ComponentRef("classicSkinProgressionScreen", s.classicSkinProgressionSubScreenController);
        f.ComponentRef("worldProgressionScreen", s.worldProgressionSubScreenController);
        f.ComponentRef("ultimateCharacterScreen", s.ultimateCharacterScreenController);
        f.ObjectRef("worldProgressView",
                    [&s](platform::GameObject* go) { s.worldProgressView = go; });
    });
    RegisterScreen<WorldProgressScreenController>(
        "WorldProgressScreenController",
        [](WorldProgressScreenController& s, const FieldReader& f) {
            f.ComponentRef("worldProgressView", s.worldProgressView);
        });
    RegisterSkinComponents();
    r.Register<RvSkipView>("RvSkipView", [](RvSkipView& v, const FieldReader& f) {
        ReadElement(v, f);
        f.ComponentRef("button", v.button);
        f.ComponentRef("extendedButton", v.extendedButton);
        f.ComponentRef("poseAnimator", v.animator);
    });
    r.Register<RvSkipAnimator>("RvSkipAnimator", [](RvSkipAnimator& a, const FieldReader& f) {
        f.ObjectRef("minimized", [&a](platform::GameObject* go) { a.minimizedObject = go; });
        f.ObjectRef("extended", [&a](platform::GameObject* go) { a.extendedObject = go; });
    });
    RegisterScreen<RvSkipScreenController>("RvSkipScreenController",
                                           [](RvSkipScreenController& s, const FieldReader& f) {
                                               f.ComponentRef("rvButton", s.rvButton);
                                               f.ComponentRef("rejectButton", s.rejectButton);
                                           });
    RegisterScreen<AdLoadScreenController>("AdLoadScreenController",
                                           [](AdLoadScreenController& s, const FieldReader& f) {
                                               f.ComponentRef("message", s.message);
                                               f.ComponentRef("animator", s.animator);
                                               f.ComponentRef("relay", s.relay);
                                           });
    r.Register<AdLoadAnimator>("AdLoadAnimator", [](AdLoadAnimator& a, const FieldReader& f) {
        a.showDuration = f.Float("showDuration", 0.25f);
        a.hideDuration = f.Float("hideDuration", 0.2f);
        a.unavailableDuration = f.Float("unavailableDuration", 1.2f);
        a.spinSpeed = f.Float("spinSpeed", 300);
        f.ComponentRef("group", a.group);
        f.ObjectRef("spinner", [&a](platform::GameObject* go) { a.spinner = go; });
        f.ObjectRef("message", [&a](platform::GameObject* go) { a.messageObject = go; });
    });
    r.Register<AdLoadAnimationRelay>("AdLoadAnimationRelay");
    r.Register<BannerSafeArea>("BannerSafeArea");
    r.Register<CrossPromoView>("CrossPromoView", [](CrossPromoView& v, const FieldReader& f) {
        f.ComponentRef("anchor", v.anchor);
    });
    r.Register<HyperLinkOpener>("HyperLinkOpener");
    aft::RegisterAftComponents();
    r.Register<SettingsView>("SettingsView", [](SettingsView& v, const FieldReader& f) {
        f.ComponentRef("privacyButton", v.privacyButton);
    });
    r.Register<SoundToggleView>("SoundToggleView", [](SoundToggleView& v, const FieldReader& f) {
        v.onSprite = f.String("onSprite", "");
        v.offSprite = f.String("offSprite", "");
    });
    r.Register<HapticToggleView>("HapticToggleView", [](HapticToggleView& v, const FieldReader& f) {
        v.onSprite = f.String("onSprite", "");
        v.offSprite = f.String("offSprite", "");
    });
    r.Register<ButtonView>("ButtonView");
    r.Register<ToggleView>("ToggleView");
    r.Register<TouchEventProvider>("TouchEventProvider");
    r.Register<LoadingScreenController>(
        "LoadingScreenController", [](LoadingScreenController& l, const FieldReader& f) {
            f.ObjectRef("progressBar", [&l](platform::GameObject* go) { l.progressBar = go; });
            l.sdkTimeout = f.Float("sdkTimeout", 10);
        });
    if (!r.Has("CameraController")) r.Register<CameraController>("CameraController");

    // Level runtime.
    r.Register<LevelController>("LevelController", [](LevelController& l, const FieldReader& f) {
        l.objectiveText = f.String("objectiveText", "");
        l.finishLineEnabled = f.Bool("finishLineEnabled", true);
        l.finishLineTriggerEnabled = f.Bool("finishLineTriggerEnabled", false);
        l.showTutorialTap = f.Bool("showTutorialTap", false);
        l.showTutorialHold = f.Bool("showTutorialHold", false);
        l.interstitialsEnabled = f.Bool("interstitialsEnabled", true);
        f.ObjectRef("startPosition", [&l](platform::GameObject* go) {
            l.startPosition = go ? &go->transform() : nullptr;
        });
        f.ComponentRef("finishView", l.finishView);
    });
    r.Register<FinishView>("FinishView", [](FinishView& v, const FieldReader& f) {
        f.ObjectRef("graphic", [&v](platform::GameObject* go) {
            v.graphic = go ? &go->transform() : nullptr;
        });
        f.ComponentRef("trigger", v.triggerCollider);
        f.ObjectRef("gems", [&v](platform::GameObject* go) {
            v.gemContainer = go ? &go->transform() : nullptr;
        });
    });
    r.Register<FootstepView>("FootstepView", [](FootstepView& v, const FieldReader& f) {
        v.isFootR = f.Bool("isFootR", false);
    });
    r.Register<LevelBounds>("LevelBounds", [](LevelBounds& b, const FieldReader& f) {
        b.generateOnStart = f.Bool("generateOnStart", true);
        b.offset = f.Float("offset", 0);
        b.thickness = f.Float("thickness", 1);
        b.makeFloor = f.Bool("makeFloor", false);
        b.makeCeil = f.Bool("makeCeil", false);
    });
    r.Register<ColliderRelay>("ColliderRelay");
    r.Register<WaterView>("WaterView", [](WaterView& w, const FieldReader& f) {
        w.surfaceOffset = f.Float("surfaceOffset", w.surfaceOffset);
        w.waterDrag = f.Float("waterDrag", w.waterDrag);
        w.cameraFloorAboveSurface = f.Float("cameraFloorAboveSurface", w.cameraFloorAboveSurface);
    });
    r.Register<GraveWinController>(
        "GraveWinController", [](GraveWinController& g, const FieldReader& f) {
            f.ComponentRef("relay", g.colliderRelay);
            g.cameraModel.offset = f.Vector3("cameraOffset", g.cameraModel.offset);
            g.cameraModel.angle = f.Vector3("cameraAngle", g.cameraModel.angle);
            g.cameraModel.smoothTime = f.Float("cameraSmoothTime", g.cameraModel.smoothTime);
        });
    r.Register<VendingMachineWinController>(
        "VendingMachineWinController", [](VendingMachineWinController& v, const FieldReader& f) {
            v.minCollisionForce = f.Float("minCollisionForce", 0);
            v.canForce = f.Float("canForce", 5);
            f.ComponentRef("vendingMachine", v.vendingMachine);
            f.ComponentRef("relay", v.vendingMachineRelay);
            f.ComponentRef("can", v.can);
            v.crashSound = f.String("crashSound", "");
        });

    // Installers a scene file can name.
    auto& installers = platform::di::InstallerRegistry::Instance();
    installers.Register<DefaultInstaller>("DefaultInstaller");
    installers.Register<LevelInstaller>("LevelInstaller");
    installers.Register<SettingsInstaller>("SettingsInstaller", [](SettingsInstaller& s,
                                                                   const FieldReader& f) {
        // Relative to the content root, like scenes and templates.
        std::filesystem::path path = f.String("path", "settings/settings.json");
        if (path.is_relative())
            path = std::filesystem::path(platform::World::Current().scenes().ContentRoot()) / path;
        std::string error;
        if (auto settings = TryLoadSettings(path.string(), error))
            s.settings = std::move(*settings);
        else
            platform::FatalError::Report(platform::World::Current(), "Settings", error);
    });
    corvane::LevelManagementInstaller::Register();
    corvane::camera::CameraInstaller::Register();
}

std::vector<std::string> GameSceneBuildList(const std::string& contentRoot) {
    // The bootstrap scene is 0 and the game scene 1; the levels follow in the authored order.
    std::vector<std::string> list = {"scenes/bootstrap.json", "scenes/main.json"};
    for (auto& path : GameLevelScenePaths(contentRoot)) list.push_back(path);
    return list;
}

namespace {

class Session final : public GameSession {
public:
    explicit Session(platform::World& world) : world_(world) {}
    ~Session() override {
        if (auto* watchdog = world_.FindSystem<StartWatchdog>()) watchdog->isStarted = nullptr;
        DebugOptions::Current().Unregister();
    }

    platform::di::Container* GameContainer() const override {
        Refresh();
        if (!container_) {
            auto* main = world_.scenes().GetSceneByName("Main Scene");
            container_ = main ? platform::di::ContainerOfScene(main) : nullptr;
        }
        return container_;
    }
    GameController* Controller() const override { return Find<GameController>(); }
    FlowScreen CurrentScreen() const override {
        if (world_.FindObjectOfType<LoadingScreenController>()) return FlowScreen::Loading;
        auto shown = [this](auto* screen) { return screen && screen->IsShowing(); };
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
        return level && !level->IsDestroyed() && level->IsActivated();
    }
    std::string CurrentLevelName() const override {
        auto* g = Controller();
        auto* level = g ? g->CurrentLevel() : nullptr;
        return level && !level->IsDestroyed() ? level->LevelName : std::string();
    }
    bool FindButtonRect(const std::string& role, platform::ScreenRect& rect) const override {
        // Over a skin's progress the win screen's next button is the sub-screen's.
        if (role == "Next" && FindButtonRectOf(role, rect)) return true;
        return FindButtonRectOf(role == "Next" ? "SkinNext" : role, rect);
    }
    bool FindButtonRectOf(const std::string& role, platform::ScreenRect& rect) const {
        if (!GameContainer()) return false;
        platform::Button* button = nullptr;
        cs::ScreenController* screen = nullptr;
        if (role == "Play") {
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
            if (auto* v = Find<RvSkipView>(); v && !v->IsAnimating())
                if (auto* s = Find<GameplayScreenController>())
                    button = v->ShownButton(), screen = s;
        } else if (role == "SkipWatch" || role == "SkipReject") {
            if (auto* s = Find<RvSkipScreenController>())
                button = role == "SkipWatch" ? s->rvButton : s->rejectButton, screen = s;
        } else if (role == "Home") {
            if (auto* s = Find<GameplayScreenController>()) button = s->homeButton, screen = s;
        } else if (role.rfind("Skin", 0) == 0) {
            SkinButton(role, button, screen);
        } else if (role.rfind("Aft", 0) == 0) {
            // Ad-free time's popup and banner are views of their own canvas, not screens.
            button = AftButton(role);
            if (!button) return false;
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
        if (rect.width <= 1 || rect.height <= 1) return false;
        platform::Vec2 centre{rect.x + rect.width / 2, rect.y + rect.height / 2};
        auto hit = world_.GetSystem<platform::UiSystem>().Raycast(centre);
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
        return g ? g->UnreportedFinishes() : 0;
    }
    // The skin offer's buttons; those behind a video only while one can be shown.
    void SkinButton(const std::string& role, platform::Button*& button,
                    cs::ScreenController*& screen) const {
        auto* s = Find<ClassicSkinProgressionSubScreenController>();
        if (!s) return;
        screen = s;
        if (role == "SkinBuy") button = s->buyButton;
        if (role == "SkinNotNow") button = s->notNowButton;
        if (role == "SkinLoseIt") button = s->loseRvButton;
        if (role == "SkinNext") button = s->nextButton;
        if ((role != "SkinVideo" && role != "SkinMissingCoins") || !s->IsShowing()) return;
        // Asked only for these two, on show: the mediator logs every question, and the
        // autoplayer looks for buttons every frame.
        auto* mediator = Find<PellowMixelMediator>();
        if (!mediator || !mediator->IsRvAvailable()) return;
        button = role == "SkinVideo" ? s->buyRvButton : s->missingCoinsButton;
    }
    void SetLevelFinishedCallback(std::function<void(const LevelFinishedInfo&)> cb) override {
        callback_ = std::move(cb);
        Hook();
    }
    // The game controller is made when the game scene loads; hook it once it exists.
    void Hook() {
        if (auto* g = Controller(); g && g != hooked_) {
            g->SetLevelFinishedCallback([this](const LevelFinishedInfo& info) {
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
        platform::di::Container* c = GameContainer();
        if (!c) return nullptr;
        static const size_t slot = nextSlot_++;
        if (slot >= found_.size()) found_.resize(slot + 1, nullptr);
        if (!found_[slot]) found_[slot] = c->TryResolve<T>();
        return static_cast<T*>(found_[slot]);
    }
    void Refresh() const {
        if (epoch_ == world_.ComponentEpoch()) return;
        epoch_ = world_.ComponentEpoch();
        container_ = nullptr;
        std::fill(found_.begin(), found_.end(), nullptr);
    }

    platform::World& world_;
    std::function<void(const LevelFinishedInfo&)> callback_;
    GameController* hooked_ = nullptr;
    static inline size_t nextSlot_ = 0;
    mutable uint64_t epoch_ = ~uint64_t{0};
    mutable platform::di::Container* container_ = nullptr;
    mutable std::vector<void*> found_;
};

}  // namespace

std::unique_ptr<GameSession> BootGame(platform::World& world, const GameOptions& options) {
    world.MakeCurrent();
    RegisterGameComponents();
    if (!options.dataFolder.empty()) platform::SetDataFolder(options.dataFolder);
    // Empty: the content folder found beside the executable or in the installed data folders.
    if (!options.contentRoot.empty()) world.scenes().SetContentRoot(options.contentRoot);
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
    auto& sdk = platform::PublisherSdk::Instance();
    platform::SdkConfig quiet;
    quiet.initDelay = 0;
    quiet.consentGiven = true;
    quiet.interstitialFill = 0;
    sdk.Configure(options.sdk.value_or(quiet));
    sdk.SetStorageFolder(options.dataFolder.empty() ? platform::DataFolder().string()
                                                    : options.dataFolder);
    sdk.Initialize();
    platform::LocalNotifications::Of(world).SetStorageFolder(
        options.dataFolder.empty() ? platform::DataFolder()
                                   : std::filesystem::path(options.dataFolder));
    platform::di::InstallSceneWiring(world);

    auto session = std::make_unique<Session>(world);
    Session* raw = session.get();
    world.GetSystem<StartWatchdog>().isStarted = [raw] {
        auto* controller = raw->Controller();
        return controller && controller->IsStarted();
    };
    auto previous = world.scenes().onSceneLoaded;
    world.scenes().onSceneLoaded = [raw, previous](platform::Scene& scene) {
        if (previous) previous(scene);
        if (scene.Name() == "Main Scene") raw->Hook();
    };
    DebugOptions::Current().Register(world, platform::DebugOptionsRegistry::Instance());
    auto op = world.scenes().LoadSceneAsync(0, platform::LoadSceneMode::Additive);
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
