#pragma once
// A flat test course with the real character, driven by scripted touches: ground boxes on the
// walkable layer, the game and level containers as the game makes them, and the player
// template spawned from the level container.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/flow/settings.h"
#include "game/player/foot/foot_states.h"
#include "game/player/input/input_controller.h"
#include "game/player/input/scripted_touch_source.h"
#include "game/player/player_components.h"
#include "game/player/player_controller.h"
#include "game/player/player_signals.h"
#include "library/curves/timer.h"
#include "library/feedback/feedback_controller.h"
#include "library/levelmanagement/level_signals.h"
#include "library/statemachine/state_machine_controller.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/ragdoll/active_ragdoll.h"
#include "platform/render/render_backend.h"

namespace stumbrix::testing {

struct GroundPiece {
    float zStart, zEnd;
    float width = 3;
};

// How alive the upper body is while walking, measured from the physical bones over whole
// strides: the torso's sideways sway (peak to peak of the chest's x about the body root's) and the
// arms' swing (peak to peak of each hand's z about the chest, the two arms averaged), in units.
struct StrideMotion {
    float torsoSway = 0;
    float armSwing = 0;
};

class WalkingCourse;
StrideMotion MeasureStrides(WalkingCourse& course, float seconds);

class WalkingCourse {
public:
    explicit WalkingCourse(std::vector<GroundPiece> ground = {{-3, 40}},
                           Settings settings = LoadDefaultSettings())
        : settings_(std::move(settings)) {
        platform::RegisterRenderComponents();
        RegisterPlayerComponents();
        world.scenes().SetContentRoot(std::string(STX_SOURCE_DIR) + "/content");
        world.scenes().SetActiveScene(world.scenes().CreateScene("Course"));
        for (auto& g : ground) AddGround(g);

        game = std::make_unique<platform::di::Container>(world);
        game->Bind<Settings>().FromInstance(settings_);
        game->Bind<corvane::input::IInputController>()
            .To<corvane::input::InputController>()
            .FromNewComponentOnNewObject()
            .AsSingle();
        game->Bind<corvane::feedback::FeedbackController>()
            .FromNewComponentOnNewObject()
            .AsSingle();
        game->Bind<corvane::curves::Timer>()
            .FromNewComponentOnNewObject()
            .AsTransient()
            .CopyIntoAllSubContainers();
        game->Signals().Declare<StaggerFinishSignal>(true);
        level = game->CreateChild();
        level->Signals().Declare<FootCollisionSignal>(true);
        level->Signals().Declare<corvane::LevelActivatedSignal>(true);

        game->Signals().Subscribe<StaggerFinishSignal>([this] { ++staggerFinishes; });
        level->Signals().Subscribe<FootCollisionSignal>(
            [this](const FootCollisionSignal& s) { landings.push_back(s.IsFootR); });

        platform::GameObject* object = level->Instantiate(settings_.playerControllerTemplate);
        player = object->GetComponentInChildren<PlayerController>(true);
        player->GetContainer()->Signals().Subscribe<StaggerStartSignal>(
            [this] { ++staggerStarts; });
        touches = std::make_unique<corvane::input::ScriptedTouchSource>(world);
        // Count step starts on each foot's machine as they happen.
        touches->Step();
        Settle(0.5f);
    }

    void Activate(bool active = true) {
        level->Signals().TryFire(corvane::LevelActivatedSignal{active});
    }
    // Lets the body settle without input.
    void Settle(float seconds) { touches->RunSeconds(seconds); }

    // Runs frames, recording every new step state of each foot.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            touches->Step();
            Record(player->LeftMachine(), lastLeft_, false);
            Record(player->RightMachine(), lastRight_, true);
        }
    }
    void RunSeconds(float seconds) { Run(static_cast<int>(seconds * 60.0f + 0.5f)); }

    float RootZ() const { return player->Root()->Position().z; }
    float HipY() const { return player->Hip()->Position().y; }

    platform::World world;
    std::unique_ptr<platform::di::Container> game;
    std::unique_ptr<platform::di::Container> level;
    PlayerController* player = nullptr;
    std::unique_ptr<corvane::input::ScriptedTouchSource> touches;
    std::vector<bool> steps;     // one entry per step started: true for the right foot
    std::vector<bool> landings;  // FootCollisionSignal.IsFootR per landing
    int staggerStarts = 0;
    int staggerFinishes = 0;
    const Settings& settings() const { return settings_; }

private:
    void AddGround(const GroundPiece& g) {
        platform::GameObject* go = world.CreateObject("Ground");
        go->SetLayer(platform::layers::kWater);
        float length = g.zEnd - g.zStart;
        go->transform().SetPosition({0, -0.5f, (g.zStart + g.zEnd) * 0.5f});
        go->AddComponent<platform::BoxCollider>()->SetSize({g.width, 1, length});
    }
    void Record(corvane::statemachine::StateMachineController* m, const void*& last, bool right) {
        const void* now = m ? m->CurrentState() : nullptr;
        if (now && now != last && dynamic_cast<const AbstractFootStepState*>(m->CurrentState()))
            steps.push_back(right);
        last = now;
    }
    Settings settings_;
    const void* lastLeft_ = nullptr;
    const void* lastRight_ = nullptr;
};

inline StrideMotion MeasureStrides(WalkingCourse& course, float seconds) {
    auto& muscles = course.player->GetRagdoll()->Muscles();
    auto bone = [&](const char* name) {
        for (auto& m : muscles)
            if (m.name == name) return &m.rigidbody->transform();
        return static_cast<platform::Transform*>(nullptr);
    };
    platform::Transform* spine = bone("Spine");
    platform::Transform* hands[2] = {bone("LeftHand"), bone("RightHand")};
    float swayLow = 1e9f, swayHigh = -1e9f;
    float handLow[2] = {1e9f, 1e9f}, handHigh[2] = {-1e9f, -1e9f};
    int frames = static_cast<int>(seconds * 60);
    for (int i = 0; i < frames; ++i) {
        course.Run(1);
        // The chest is the top of the spine box.
        platform::Vec3 chest = spine->TransformPoint({0, 0.38f, 0});
        float sway = chest.x - course.player->Root()->Position().x;
        swayLow = std::min(swayLow, sway);
        swayHigh = std::max(swayHigh, sway);
        for (int h = 0; h < 2; ++h) {
            float z = hands[h]->Position().z - chest.z;
            handLow[h] = std::min(handLow[h], z);
            handHigh[h] = std::max(handHigh[h], z);
        }
    }
    StrideMotion m;
    m.torsoSway = swayHigh - swayLow;
    m.armSwing = ((handHigh[0] - handLow[0]) + (handHigh[1] - handLow[1])) * 0.5f;
    return m;
}

}  // namespace stumbrix::testing
