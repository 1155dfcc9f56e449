/*
 * Ties the type names used in scene and template files to the character's component classes. Types
 * with authored fields also get a reader function that copies the values from the file into the
 * new component; the others are registered by name alone. The names and field keys are therefore
 * part of the file format, and changing one here means changing the files that use it.
 */
#include "game/player/player_components.h"

#include "game/flow/camera_controller.h"
#include "game/player/bone/bone_collision_relay.h"
#include "game/player/character_body_view.h"
#include "game/player/foot/foot_rigidbody_controller.h"
#include "game/player/foot/indicator_view.h"
#include "game/player/input/input_filter_controller.h"
#include "game/player/player_context.h"
#include "game/player/player_controller.h"
#include "library/feedback/haptic_loop_controller.h"
#include "library/ragdoll/ragdoll_controller.h"
#include "platform/core/scene.h"
#include "platform/ragdoll/ragdoll_character.h"

namespace stumbrix {

void RegisterPlayerComponents() {
    // Later calls return at once, so every caller that needs these types can call this without
    // registering them twice.
    static bool done = false;
    if (done) return;
    done = true;
    platform::RegisterRagdollComponents();
    auto& r = platform::ComponentRegistry::Instance();
    // PlayerContext::For searches a component's parents for this type; a character without it
    // takes its dependencies from the surrounding container instead.
    r.Register<PlayerContext>("PlayerContext");
    r.Register<PlayerController>("PlayerController");
    // No renderer list is read from the file here; IndicatorView::Awake gathers the child
    // renderers when its list is empty.
    r.Register<IndicatorView>("IndicatorView");
    r.Register<CharacterBodyView>(
        "CharacterBodyView", [](CharacterBodyView& c, const platform::FieldReader& f) {
            // The component's current value is passed as the default, so a field left out of the
            // file keeps the default set in the class.
            c.skinColor = f.Colour("skinColor", c.skinColor);
            c.outfitColor = f.Colour("outfitColor", c.outfitColor);
            c.outfitAccentColor = f.Colour("outfitAccentColor", c.outfitAccentColor);
            c.pantsColor = f.Colour("pantsColor", c.pantsColor);
            c.shoeColor = f.Colour("shoeColor", c.shoeColor);
            c.hairColor = f.Colour("hairColor", c.hairColor);
            c.eyeColor = f.Colour("eyeColor", c.eyeColor);
            c.chunkiness = f.Float("chunkiness", c.chunkiness);
            c.headScale = f.Float("headScale", c.headScale);
        });
    r.Register<FootRigidbodyController>(
        "FootRigidbodyController", [](FootRigidbodyController& c, const platform::FieldReader& f) {
            // The default is a literal false, so only a right foot has to state its side.
            c.isFootR = f.Bool("isFootR", false);
        });
    r.Register<BoneCollisionRelay>("BoneCollisionRelay",
                                   [](BoneCollisionRelay& c, const platform::FieldReader& f) {
                                       // A missing group means the hips. The name is converted
                                       // once, here, and an unmatched one is reported with its
                                       // text so the faulty entry can be found.
                                       std::string name = f.String("group", "Hips");
                                       auto group = platform::BodyPartGroupFromName(name);
                                       if (!group)
                                           f.Fail("unknown body-part group \"" + name + "\"");
                                       c.group = *group;
                                   });
    r.Register<corvane::input::InputFilterController>("InputFilterController");
    r.Register<corvane::ragdoll::RagdollController>("RagdollController");
    // Rig fields: "smoothTime", "offset", "angle" give the pose used before the level sets one.
    r.Register<CameraController>("CameraController",
                                 [](CameraController& c, const platform::FieldReader& f) {
                                     // The camera model is read as a copy, changed and set back as
                                     // a whole. A file that gives only "angle" thus keeps the
                                     // existing offset and smoothTime.
                                     corvane::camera::CameraModel m = c.CameraModel();
                                     m.offset = f.Vector3("offset", m.offset);
                                     m.angle = f.Vector3("angle", m.angle);
                                     m.smoothTime = f.Float("smoothTime", m.smoothTime);
                                     c.SetCameraModel(m);
                                     // These fields belong to the component rather than to the
                                     // model, so they are written directly and SetCameraModel does
                                     // not carry them.
                                     c.duration = f.Float("duration", c.duration);
                                     c.strength = f.Float("strength", c.strength);
                                     c.vibrato = f.Int("vibrato", c.vibrato);
                                     c.randomness = f.Int("randomness", c.randomness);
                                     c.fadeOut = f.Bool("fadeOut", c.fadeOut);
                                 });
    r.Register<corvane::feedback::HapticLoopController>("HapticLoopController");
}

}  // namespace stumbrix
