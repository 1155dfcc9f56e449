/*
 * Tells the dependency container how to build or find the objects of the game and of a single
 * level, and declares the signals they exchange. Most of the work is registration: factories and
 * lambdas run later, when an object is asked for or a sub-container is set up. Each skin family is
 * installed in a sub-container of its own, so both can bind the same base types without clashing,
 * and the game container exposes just their managers. Settings must be resolvable by the time
 * those sub-containers are installed, because the skin installers read file names from it. The
 * level installer finds its player by comparing scenes.
 */
#include "game/flow/installers.h"

#include "game/currency/currency_controller.h"
#include "game/flow/ab_test_controller.h"
#include "game/flow/ad_frequency_controller.h"
#include "game/flow/camera_controller.h"
#include "game/flow/game_controller.h"
#include "game/flow/loading_screen_controller.h"
#include "game/flow/rv_skip_controller.h"
#include "game/flow/screen_ids.h"
#include "game/flow/signals.h"
#include "game/levels/level_controller.h"
#include "game/levels/level_intro_controller.h"
#include "game/levels/level_skin_controller.h"
#include "game/monetisation/aft/aft_controller.h"
#include "game/monetisation/notification_manager.h"
#include "game/monetisation/pellow_mixel_mediator.h"
#include "game/monetisation/rating_controller.h"
#include "game/player/input/input_controller.h"
#include "game/player/input/input_filter_controller.h"
#include "game/player/player_controller.h"
#include "game/player/player_installer.h"
#include "game/player/player_signals.h"
#include "game/skins/attention_icon.h"
#include "game/skins/classic_skin_progression_sub_screen.h"
#include "game/skins/skin_factory.h"
#include "game/skins/skin_managers.h"
#include "game/skins/skin_selection.h"
#include "game/skins/ultimate_character_screen.h"
#include "game/sound/sound_controller.h"
#include "game/ui/ad_load_screen.h"
#include "game/ui/rv_skip_views.h"
#include "game/ui/screens.h"
#include "game/world/world_controller.h"
#include "game/world/world_styling_controller.h"
#include "library/curves/timer.h"
#include "library/feedback/feedback_controller.h"
#include "library/input/i_input_controller.h"
#include "library/levelmanagement/default_level_management_controller.h"
#include "library/levelmanagement/level_signals.h"
#include "library/persistence/data_clear_event.h"
#include "library/persistence/data_model.h"
#include "library/persistence/persistence_types.h"
#include "library/persistence/skin_data_models.h"
#include "library/utilities/iphone_compatibility.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/di/container.h"

namespace stumbrix {

using platform::di::Container;

SettingsInstaller::SettingsInstaller() = default;

void SettingsInstaller::InstallBindings(Container& container) {
    // Has to be bound before a skin sub-container is set up, since both skin installers resolve
    // Settings while they are still binding.
    container.Bind<Settings>().FromValue(settings).AsSingle();
}

namespace {

// The family's authored settings record, a content name from the game settings.
DefaultSkinSettings FamilySettings(Container& container, const std::string& name) {
    // The name is relative to the content root and carries no extension: a name of skins/a is read
    // from the content root followed by /skins/a.json.
    std::string root = container.GetWorld().scenes().ContentRoot();
    return DefaultSkinSettings::Load(root + "/" + name + ".json");
}

}  // namespace

// Runs inside the sub-container that DefaultInstaller opens for this family, not in the game
// container itself. What is bound here and not exposed there stays private to the family.
void ClassicSkinInstaller::InstallBindings(Container& container) {
    // One manager answers to four types, so a class that asks for the general interface and one
    // that asks for the classic interface work on the same object and the same state.
    container.Bind<ClassicSkinManager, IClassicSkinManager, IDefaultSkinManager, ISkinManager>()
        .To<ClassicSkinManager>()
        .FromNewComponentOnNewObject()
        .UnderGroup("Skin")
        .AsSingle();
    // Bound under the base type, so shared skin code can ask for a provider without knowing the
    // family. The ultimate family binds the same base type, which is why the two cannot live in
    // one container.
    container.Bind<corvane::skins::DefaultSkinAssetProvider>()
        .To<ClassicSkinAssetProvider>()
        .FromNewComponentOnNewObject()
        .UnderGroup("Skin")
        .AsSingle();
    // The file is loaded here, while the bindings are being made, and not at the first request:
    // FromValue needs the finished record. The container must therefore already be able to resolve
    // Settings at this point.
    container.Bind<DefaultSkinSettings>()
        .FromValue(FamilySettings(container, container.Resolve<Settings>().skinSettings))
        .AsSingle();
    // The shared interface lets common skin code read and write progress without knowing which
    // family's model lies behind it.
    container.Bind<corvane::SkinDefaultDataModel, corvane::IDefaultSkinDataModel>()
        .To<corvane::SkinDefaultDataModel>()
        .UnderGroup("Skin")
        .AsSingle();
}

// Mirrors the classic installer with one difference to keep in mind: the manager is not bound as
// ISkinManager here. A request for ISkinManager in the game container therefore means the classic
// family.
void UltimateSkinInstaller::InstallBindings(Container& container) {
    container.Bind<UltimateSkinManager, IUltimateSkinManager>()
        .To<UltimateSkinManager>()
        .FromNewComponentOnNewObject()
        .UnderGroup("Skin")
        .AsSingle();
    container.Bind<corvane::skins::DefaultSkinAssetProvider>()
        .To<UltimateSkinAssetProvider>()
        .FromNewComponentOnNewObject()
        .UnderGroup("Skin")
        .AsSingle();
    // Same contract type as in the classic family but another record, chosen by
    // ultimateSkinSettings. The sub-container decides which of the two a class receives.
    container.Bind<DefaultSkinSettings>()
        .FromValue(FamilySettings(container, container.Resolve<Settings>().ultimateSkinSettings))
        .AsSingle();
    container.Bind<corvane::SkinUltimateDataModel, corvane::IDefaultSkinDataModel>()
        .To<corvane::SkinUltimateDataModel>()
        .UnderGroup("Skin")
        .AsSingle();
}

namespace {

// A screen of the game scene by object name, inactive ones included.
corvane::screens::ScreenController* FindScreen(Container& c, const char* name) {
    for (auto* screen : c.GetWorld().FindObjectsOfType<corvane::screens::ScreenController>(true)) {
        // The object's name is the key, so renaming a screen object in the scene breaks its
        // lookup. With two matches the first one found wins.
        if (screen->gameObject().Name() != name) continue;
        // Several scenes can be loaded at once, so a screen of the same name in a foreign scene is
        // passed over. A container without a scene accepts a match from whichever scene it is in.
        if (c.GetScene() && screen->gameObject().GetScene() != c.GetScene()) continue;
        return screen;
    }
    // No match gives null rather than an error, so a mistyped name shows up where the screen is
    // used, not here.
    return nullptr;
}

// The object name doubles as the binding id. The lambda keeps the pointer and not a copy of the
// text, so the name has to live as long as the binding does; a temporary string would not do.
void BindNamedScreen(Container& c, const char* name) {
    c.Bind<corvane::screens::ScreenController>().WithId(name).FromMethod(
        [name](Container& from) { return FindScreen(from, name); });
}

}  // namespace

// Installs the game container in a fixed sequence: the global handlers and frame settings first,
// then the bindings, then the signals. Both skin installers are members, so they can be set before
// this is called.
void DefaultInstaller::InstallBindings(Container& container) {
    // 1. Failures nobody caught end in the log; the game goes on.
    platform::Promise<>::SetUnhandledHandler(
        [](std::string_view sender, const std::exception_ptr& error) {
            platform::Log::Error("DefaultInstaller",
                                 fmt::format("Unhandled promise exception from {0}:\r\n{1}", sender,
                                             platform::ErrorMessage(error)));
        });
    // 2. Frame pacing.
    container.GetWorld().targetFrameRate = 60;
    container.GetWorld().vSyncCount = 0;
    // 3. The hub belongs to the container. 4. Debug clear resets the level position.
    corvane::DataClearEvent::Clear().Add([] {
        // The handler captures nothing and looks up the world when the event arrives, so it holds
        // no pointer to a container that may be gone by then. Without a current world there is
        // nothing to reset.
        if (!platform::World::HasCurrent()) return;
        // The search passes true to include inactive objects, and finding no level manager simply
        // leaves the event without effect.
        if (auto* lm = platform::World::Current()
                           .FindObjectOfType<corvane::AbstractLevelManagementController>(true))
            lm->Clear();
    });

    // 5. Bindings, in table order.
    container.Bind<NotificationManager, INotificationManager>()
        .To<NotificationManager>()
        .FromNewComponentOnNewObject()
        .UnderGroup("Integration Controllers")
        .AsSingle()
        .NonLazy();
    // NonLazy, here and below, has the object built even if no other class asks for it. A
    // controller that works by listening or by its own updates would otherwise not exist.
    container.Bind<RatingController>().UnderGroup("Integration Controllers").AsSingle().NonLazy();
    container.Bind<SoundController>().UnderGroup("Game Controllers").AsSingle().NonLazy();
    // A plain class and not a component, hence FromNew and no group. Building it upgrades nothing:
    // PerformUpdate has to be called, and it resolves the data model and both skin managers at
    // that moment.
    container.Bind<UpgradeController>().FromNew().AsSingle().NonLazy();
    container.Bind<AdFrequencyController>().FromNew().AsSingle().NonLazy();
    container.Bind<WorldController, IWorldController>()
        .To<WorldController>()
        .FromNewComponentOnNewObject()
        .UnderGroup("Game Controllers")
        .AsSingle()
        .NonLazy();
    // Transient, so two users never share the running state of one timer. The binding is also
    // copied into the sub-containers, which lets classes built there ask for timers as well.
    container.Bind<corvane::curves::Timer>()
        .FromNewComponentOnNewObject()
        .AsTransient()
        .CopyIntoAllSubContainers();
    container.Bind<corvane::IphoneCompatibility>()
        .UnderGroup("Default Controllers")
        .AsSingle()
        .NonLazy();
    // The installer is copied into the lambda because the lambda may run after this object is
    // gone. It has to be mutable since InstallBindings is not const.
    ClassicSkinInstaller classic = classicSkinInstaller;
    // These are the two classic types visible from outside. The asset provider, settings record
    // and data model stay in the sub-container, where they cannot be mixed up with those of the
    // other family.
    container.Bind<ISkinManager, IClassicSkinManager>()
        .FromSubContainerResolve(
            [classic](Container& sub) mutable { classic.InstallBindings(sub); })
        .AsSingle();
    UltimateSkinInstaller ultimate = ultimateSkinInstaller;
    // Here the concrete manager is exposed next to its interface, so both types must remain bound
    // in UltimateSkinInstaller; dropping one there breaks this lookup.
    container.Bind<UltimateSkinManager, IUltimateSkinManager>()
        .FromSubContainerResolve(
            [ultimate](Container& sub) mutable { ultimate.InstallBindings(sub); })
        .AsSingle();
    // The current level changes during a run, so it is asked of the game controller at each
    // request. As a single it would keep handing out the first level. A class that stores the
    // result holds the level of that moment, not the current one.
    container.Bind<LevelController>()
        .FromResolveGetter<GameController>([](GameController& g) { return g.CurrentLevel(); })
        .AsTransient();
    // Must exist before the first skip signal: its subscriptions are made in Start, and no screen
    // is obliged to resolve it first.
    container.Bind<RvSkipController>().UnderGroup("Game Controllers").AsSingle().NonLazy();
    container.Bind<AbTestController>().UnderGroup("Integration Controllers").AsSingle().NonLazy();
    container.Bind<CurrencyController, AbstractCurrencyController, ICurrencyController>()
        .To<CurrencyController>()
        .FromNewComponentOnNewObject()
        .UnderGroup("Game Controllers")
        .AsSingle()
        .NonLazy();
    // Moved, where the timer above is copied: the factory belongs in the sub-containers, each with
    // its own, so that it works with the bindings of that container.
    container.Bind<SkinFactory>().FromNew().AsSingle().MoveIntoAllSubContainers();
    // The input installer carries no authored state, so a temporary is enough, unlike the skin
    // installers that are copied from members.
    container.Bind<corvane::input::IInputController>()
        .FromSubContainerResolve([](Container& sub) { InputInstaller{}.InstallBindings(sub); })
        .AsCached();
    // Callers ask for the base type and receive the game's own variant, so replacing the variant
    // means changing this one binding.
    container.Bind<PellowMixelMediator>()
        .To<CustomPellowMixelMediator>()
        .FromNewComponentOnNewObject()
        .UnderGroup("Integration Controllers")
        .AsSingle();
    container.Bind<GameController>().UnderGroup("Game Controllers").AsSingle().NonLazy();
    // Bound under the abstract and the concrete type so that both lead to one level position. The
    // clear handler above finds it as an object in the world through the abstract type, without
    // this binding.
    container
        .Bind<corvane::AbstractLevelManagementController,
              corvane::DefaultLevelManagementController>()
        .To<corvane::DefaultLevelManagementController>()
        .FromNewComponentOnNewObject()
        .UnderGroup("Default Controllers")
        .AsSingle()
        .NonLazy();
    container.Bind<corvane::feedback::FeedbackController>()
        .UnderGroup("Default Controllers")
        .AsSingle()
        .NonLazy();
    // The camera already stands in a scene, so it is searched for and not created. The lambda
    // states its return type because the contract is the abstract class; it yields null if no
    // camera controller is loaded.
    container.Bind<corvane::camera::AbstractCameraController>()
        .FromMethod([](Container& c) -> corvane::camera::AbstractCameraController* {
            return c.GetWorld().FindObjectOfType<CameraController>(true);
        })
        .AsSingle();
    container.Bind<corvane::DataModel>().UnderGroup("Data Models").AsSingle().NonLazy();
    container.Bind<DebugController>().UnderGroup("Default Controllers").AsSingle().NonLazy();
    // Ad-free time lives in the game scene; the mediator asks it whether it runs.
    container.Bind<aft::AFTController, IAdFreeTime>()
        .To<aft::AFTController>()
        .FromComponentInScene()
        .AsSingle();

    // The screens of the game scene.
    container.Bind<GameplayScreenController>().FromComponentInScene().AsSingle();
    // These screens are authored objects, so the container looks them up instead of creating them.
    // The binding goes by type, which works as long as each type stands for one screen.
    container.Bind<MainScreenController>().FromComponentInScene().AsSingle();
    container.Bind<WinScreenController>().FromComponentInScene().AsSingle();
    container.Bind<CurrencyScreenController>().FromComponentInScene().AsSingle();
    container.Bind<SettingsScreenController>().FromComponentInScene().AsSingle();
    container.Bind<ClassicSkinProgressionSubScreenController>().FromComponentInScene().AsSingle();
    container.Bind<UltimateCharacterScreenController>().FromComponentInScene().AsSingle();
    // The offer's fanfare, held by one controller for the whole run.
    container.Bind<UltimateScreenSoundController>().FromNewComponentOnNewObject().AsSingle();
    container.Bind<SkinSelectionController>().FromComponentInScene().AsSingle();
    container.Bind<AttentionIconController>().FromNewComponentOnNewObject().AsSingle();
    container.Bind<RvSkipView>().FromComponentInScene().AsSingle();
    // RvSkipController asks for this screen with TryResolve each time it opens or closes the
    // offer, and carries on without it if there is none.
    container.Bind<RvSkipScreenController>().FromComponentInScene().AsSingle();
    container.Bind<AdLoadScreenController>().FromComponentInScene().AsSingle();
    // The touch filter of the game scene, which the input sub-container asks for by id.
    container.Bind<corvane::input::InputFilterController>()
        .WithId("Default")
        .FromComponentInScene()
        .AsSingle();
    // These screens are all requested as plain ScreenController, so the type cannot tell them
    // apart and the id does. A new screen of this kind needs its constant in this list.
    for (const char* name : {screen_ids::kFade, screen_ids::kTutorialTap, screen_ids::kTutorialHold,
                             screen_ids::kWorldProgress, screen_ids::kOverlayFade,
                             screen_ids::kWorldProgressionSub, screen_ids::kUltimateCharacter})
        BindNamedScreen(container, name);

    // 6. Signals.
    auto& hub = container.Signals();
    // Four of these drive the rewarded skip: RvLoadedSignal, StartRvSkipSignal, CancelRvSkipSignal
    // and SkipLevelSignal are handled by RvSkipController, which ends a skip by firing
    // PlayerFinishSignal.
    hub.Declare<RvLoadedSignal>(true);
    hub.Declare<ActivateSkinSignal>(true);
    hub.Declare<UnlockSkinSignal>(true);
    hub.Declare<PlaySignal>();
    hub.Declare<corvane::NextLevelSignal>();
    hub.Declare<corvane::RetryLevelSignal>();
    hub.Declare<StaggerFinishSignal>(true);
    hub.Declare<corvane::LevelFinishedSignal>(true);
    hub.Declare<HomeSignal>(true);
    hub.Declare<SkipLevelSignal>(true);
    hub.Declare<StartRvSkipSignal>(true);
    hub.Declare<CancelRvSkipSignal>(true);
    hub.Declare<PlayerFinishSignal>(true);
    hub.Declare<SkinPanelCloseSignal>(true);
    hub.Declare<SkinPresentedSignal>(true);
    hub.Declare<ClosePanelSignal>(true);
    hub.Declare<TabClickSignal>(true);
    hub.Declare<CurrencyAwardSignal>(true);
    hub.Declare<corvane::LevelStartSignal>(true);
    hub.Declare<corvane::SaveDataSignal>();
    hub.Declare<corvane::ClearDataSignal>();
}

void LevelInstaller::InstallBindings(Container& container) {
    container.Bind<LevelSkinController>().FromNewComponentOnNewObject().AsSingle().NonLazy();
    container.Bind<WorldStylingController>().FromNewComponentOnNewObject().AsSingle().NonLazy();
    // The player belongs to a level, so it is reached through the LevelController of this
    // container's own scene and not by a search for players, which could return that of another
    // loaded level.
    container.Bind<PlayerController>()
        .FromMethod([](Container& c) -> PlayerController* {
            auto levels = c.GetWorld().FindObjectsOfType<LevelController>(true);
            for (LevelController* level : levels)
                if (level->gameObject().GetScene() == c.GetScene())
                    return level->GetPlayerController();
            // Reached when no level controller stands in this scene. There is no fallback to
            // another scene's level, since that would steer the wrong player.
            return nullptr;
        })
        .AsSingle();
    // Unlike the two styling controllers above, this one waits until something asks for it.
    container.Bind<LevelIntroController>().FromNewComponentOnNewObject().AsSingle();
    auto& hub = container.Signals();
    // Declared with the level container, so code that runs before a level is installed cannot
    // count on these three.
    hub.Declare<FootCollisionSignal>(true);
    hub.Declare<corvane::LevelResetSignal>(true);
    hub.Declare<corvane::LevelActivatedSignal>(true);
}

}  // namespace stumbrix
