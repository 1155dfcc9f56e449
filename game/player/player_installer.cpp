/*
 * Fills the containers that the character's parts are resolved from. The player container reaches
 * each foot's state machine through an id, and that binding runs the matching foot installer on a
 * sub-container, so the two feet share neither machine nor states.
 */
#include "game/player/player_installer.h"

#include "game/flow/settings.h"
#include "game/player/bone/blood_fx_view.h"
#include "game/player/foot/foot_states.h"
#include "game/player/input/input_controller.h"
#include "game/player/input/input_filter_controller.h"
#include "game/player/player_signals.h"
#include "game/player/player_sound_controller.h"
#include "library/curves/animation_curve_player.h"
#include "library/statemachine/state_machine_controller.h"
#include "platform/di/container.h"

namespace stumbrix {

using corvane::curves::AnimationCurvePlayer;
using corvane::statemachine::StateMachineController;

void PlayerInstaller::Inject(platform::di::Container& container) {
    settings = container.TryResolve<Settings>();
}

void PlayerInstaller::InstallBindings(platform::di::Container& container) {
    // The settings may already be there from an earlier Inject or a direct assignment. If they
    // can't be found, everything else is still bound and only the blood is left out.
    if (!settings) Inject(container);
    if (settings && settings->enableBlood)
        container.Bind<BloodFxView>().FromNewComponentOnNewObject().AsSingle().NonLazy();
    container.Signals().Declare<StaggerStartSignal>(true);
    container.Bind<PlayerSoundController>().FromNewComponentOnNewObject().AsSingle().NonLazy();
    container.Bind<AnimationCurvePlayer>().FromNewComponentOnNewObject().AsTransient();
    // The ids keep two bindings of the same type apart, and PlayerController asks for exactly
    // these strings.
    container.Bind<StateMachineController>()
        .WithId("L")
        .FromSubContainerResolve(
            [](platform::di::Container& sub) { LeftFootInstaller{}.InstallBindings(sub); })
        .AsCached();
    container.Bind<StateMachineController>()
        .WithId("R")
        .FromSubContainerResolve(
            [](platform::di::Container& sub) { RightFootInstaller{}.InstallBindings(sub); })
        .AsCached();
    container.Bind<StateMachineController>().FromNewComponentOnNewObject().AsTransient();
    container.Signals().Declare<BoneCollideSignal>(true);
}

// The machine bound here is the one the outer "L" binding hands out. The states are transient, so
// a step begins with nothing left over from the one before; TryStartStep then sets IsByHold on it.
void LeftFootInstaller::InstallBindings(platform::di::Container& container) {
    container.Bind<StateMachineController>().FromNewComponentOnNewObject().AsSingle();
    container.Bind<FootLStepState>().FromNew().AsTransient();
    container.Bind<FootLFinishState>().FromNew().AsTransient();
}

// Has to stay in line with the left side, since TryStartStep starts FootRStepState on this machine
// only.
void RightFootInstaller::InstallBindings(platform::di::Container& container) {
    container.Bind<StateMachineController>().FromNewComponentOnNewObject().AsSingle();
    container.Bind<FootRStepState>().FromNew().AsTransient();
    container.Bind<FootRFinishState>().FromNew().AsTransient();
}

void InputInstaller::InstallBindings(platform::di::Container& container) {
    container.Bind<corvane::input::IInputController>()
        .To<corvane::input::InputController>()
        .FromNewComponentOnNewObject()
        .UnderGroup("Default Controllers")
        .AsSingle();
    // The filter isn't created here but looked up under the id "Default", so that binding has to
    // exist by the time the filter is resolved.
    container.Bind<corvane::input::InputFilterController>().FromResolve("Default").AsSingle();
}

}  // namespace stumbrix
