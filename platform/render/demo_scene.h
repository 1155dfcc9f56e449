#pragma once
// A small showcase scene built in code: a raised walkway over water, a chunky capsule figure on
// a bone hierarchy, props along the course, a finish arch, confetti and a UI panel with a
// button. The render tests, the render benchmark and the demo screenshot draw it.

#include "platform/core/object.h"

namespace platform {

class World;
class Camera;
class Light;

struct DemoSceneOptions {
    int props = 40;        // decoration props beside the walkway
    bool ui = true;        // the level title panel and the Play button
    bool confetti = true;  // a burst over the finish
    // A floating slab at a known place so tests can find its shadow on the walkway.
    bool shadowSlab = false;
};

struct DemoScene {
    Camera* camera = nullptr;
    Light* light = nullptr;
    GameObject* figure = nullptr;      // the capsule character's hips bone
    GameObject* slab = nullptr;        // the shadow slab, when asked for
    GameObject* playButton = nullptr;  // the UI button, when ui is set
    Vec3 slabShadowCentre;             // where the slab's shadow falls on the walkway (y = 0)
    Vec3 litGroundPoint;               // a walkway point in full sun
};

DemoScene BuildDemoScene(World& world, const DemoSceneOptions& options = {});

}  // namespace platform
