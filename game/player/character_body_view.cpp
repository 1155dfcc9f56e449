/*
 * Builds a visible body from simple meshes hung on the ragdoll's bones, sized from their
 * colliders. Start calls Attach unless something has already done so. Attach finds the bones,
 * makes one material per Paint, then adds the parts through AddPart, which records them in parts_.
 * That list is also what marks the body as attached, and what SetVisible switches on and off.
 * Colours live in the public fields and reach the meshes only through ApplyColours.
 */
#include "game/player/character_body_view.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/ragdoll/character_builder.h"
#include "platform/ragdoll/ragdoll_character.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"

namespace stumbrix {

using platform::MeshKind;
using platform::MeshShape;
using platform::Quat;
using platform::Vec3;
namespace bones = platform::bones;

namespace {

// What a bone's collider says about its size (bone-local), so the body follows any height.
struct BoneShape {
    Vec3 center;
    Vec3 size;  // box size; for spheres and capsules x = radius, y = height
};

// The first collider found wins, in the order box, sphere, capsule. The meaning of size depends on
// which it was, so a caller must know the kind its bone carries. The fallback must be in that same
// form.
BoneShape ShapeOf(const platform::Transform& bone, BoneShape fallback) {
    const platform::GameObject& go = bone.gameObject();
    if (auto* box = go.GetComponent<platform::BoxCollider>()) return {box->Center(), box->Size()};
    if (auto* sphere = go.GetComponent<platform::SphereCollider>())
        return {sphere->Center(), {sphere->Radius(), 0, 0}};
    if (auto* capsule = go.GetComponent<platform::CapsuleCollider>())
        return {capsule->Center(), {capsule->Radius(), capsule->Height(), 0}};
    return fallback;
}

MeshShape Rounded(float bevel) {
    MeshShape s{MeshKind::RoundedBox};
    s.bevel = bevel;
    return s;
}

}  // namespace

void CharacterBodyView::Start() {
    if (!Attached() && !Attach())
        platform::Log::Error(*this, "no ragdoll bones under \"" + gameObject().Name() +
                                        "\"; the character stays invisible");
}

platform::Color CharacterBodyView::PaintColour(Paint paint) const {
    switch (paint) {
        case Paint::Skin:
            return skinColor;
        case Paint::Outfit:
            return outfitColor;
        case Paint::Accent:
            return outfitAccentColor;
        case Paint::Pants:
            return pantsColor;
        case Paint::Shoe:
            return shoeColor;
        case Paint::Hair:
            return hairColor;
        case Paint::Cheek:
            // A blush of the skin itself, so every skin tone keeps its own cheeks.
            return platform::Color::Lerp(skinColor, platform::Color::FromHex("#FF6F7F"), 0.45f);
        case Paint::Eye:
            return eyeColor;
        // Count only sizes the arrays; it has no colour of its own and ends in the white below.
        case Paint::Count:
            break;
    }
    return platform::Color::White();
}

void CharacterBodyView::SetVisible(bool visible) {
    // Remembered even when there are no parts yet, because Attach reads it at its end.
    visible_ = visible;
    for (platform::GameObject* part : parts_)
        if (part && !part->IsDestroyed()) part->SetActive(visible);
}

void CharacterBodyView::ApplyColours() {
    // Parts of one Paint share a material, so a single call recolours them all. Before Attach the
    // materials are null and are skipped; the fields then take effect when Attach calls this.
    for (int i = 0; i < static_cast<int>(Paint::Count); ++i)
        if (materials_[i]) materials_[i]->SetColor(PaintColour(static_cast<Paint>(i)));
}

platform::MeshRenderer* CharacterBodyView::AddPart(platform::Transform& bone, const char* name,
                                                   const MeshShape& shape, Vec3 position,
                                                   Vec3 scale, Paint paint, Quat rotation) {
    // As a child of the bone the part moves with it, so position, rotation and scale here are
    // bone-local.
    platform::GameObject* go = world().CreateObject(std::string("Body ") + name, &bone);
    go->SetLayer(bone.gameObject().Layer());
    go->transform().SetLocalPosition(position);
    go->transform().SetLocalRotation(rotation);
    go->transform().SetLocalScale(scale);
    auto* r = go->AddComponent<platform::MeshRenderer>();
    r->SetShape(shape);
    // The material must already exist, which is why Attach fills materials_ before adding parts.
    r->SetSharedMaterial(materials_[static_cast<int>(paint)]);
    r->castShadows = true;
    r->receiveShadows = true;
    parts_.push_back(go);
    return r;
}

bool CharacterBodyView::Attach() {
    if (Attached()) return true;
    // Build comes before the search, so that bones it makes can be found.
    if (auto* character = GetComponent<platform::RagdollCharacter>()) character->Build();

    // The physical bones come before the targets of the same names; search the ragdoll first.
    platform::Transform* search = transform().Find("Ragdoll");
    if (!search) search = &transform();
    platform::Transform* bone[bones::kCount] = {};
    int found = 0;
    for (int i = 0; i < bones::kCount; ++i) {
        bone[i] = search->FindDeep(bones::Name(static_cast<bones::Bone>(i)));
        if (bone[i]) ++found;
    }
    // Leaves before any material or part is made, so Attached stays false and a later call can try
    // again.
    if (found == 0) return false;
    if (found < bones::kCount)
        platform::Log::Warning(*this, "only " + std::to_string(found) + " of " +
                                          std::to_string(bones::kCount) +
                                          " bones found; the body has gaps");

    // Indexed by Paint, in the order of the enum: 0.7 belongs to Eye and 0.1 to Cheek. A new Paint
    // needs its value at the same position.
    static constexpr float kGloss[] = {0.25f, 0.2f, 0.2f, 0.2f, 0.35f, 0.15f, 0.7f, 0.1f};
    for (int i = 0; i < static_cast<int>(Paint::Count); ++i) {
        auto m = std::make_shared<platform::Material>("Body " + std::to_string(i));
        m->SetFloat("_Glossiness", kGloss[i]);
        m->SetFloat("_Rim", 0.3f);
        materials_[i] = std::move(m);
    }
    ApplyColours();

    // Keeps limbs at no less than half their collider's thickness, even if the field is zero or
    // negative.
    const float chunk = std::max(0.5f, chunkiness);
    const auto capsule = [&](platform::Transform& b, const char* name, BoneShape s, float thick,
                             float extend, Paint paint) {
        // The capsule mesh is 2 high and 1 across; its caps stretch a little with the length.
        float r = s.size.x * thick;
        // Never shorter than it is wide. For the fallback upper arm, radius 0.05 and height 0.28,
        // with chunk 1.5 and extend 0.04: r is 0.075, h is 0.32 and the scale is (0.15, 0.16,
        // 0.15).
        float h = std::max(s.size.y + extend, 2 * r);
        AddPart(b, name, MeshShape{MeshKind::Capsule}, s.center, {2 * r, h / 2, 2 * r}, paint);
    };

    if (auto* b = bone[bones::kHips]) {
        BoneShape s = ShapeOf(*b, {{0, 0, 0}, {0.30f, 0.20f, 0.20f}});
        AddPart(*b, "Pelvis", Rounded(0.35f), s.center,
                {s.size.x * 1.22f, s.size.y * 1.2f, s.size.z * 1.35f}, Paint::Pants);
    }
    if (auto* b = bone[bones::kSpine]) {
        BoneShape s = ShapeOf(*b, {{0, 0.20f, 0}, {0.32f, 0.38f, 0.21f}});
        // The fallback box gives a torso of about 0.40 by 0.43 by 0.30. The band below takes its
        // size from this result rather than from the collider, so it stays slightly proud of the
        // torso at any size.
        Vec3 torso{s.size.x * 1.25f, s.size.y * 1.12f, s.size.z * 1.45f};
        AddPart(*b, "Torso", Rounded(0.4f), s.center, torso, Paint::Outfit);
        // A band across the belly reads from behind and from the side.
        AddPart(*b, "Band", Rounded(0.4f), s.center + Vec3{0, -torso.y * 0.22f, 0},
                {torso.x * 1.03f, torso.y * 0.2f, torso.z * 1.05f}, Paint::Accent);
    }
    if (auto* b = bone[bones::kHead]) {
        BoneShape s = ShapeOf(*b, {{0, 0.13f, 0}, {0.13f, 0, 0}});
        // With the fallback radius 0.13 and headScale 1.45, r is about 0.19. The centre then rises
        // from 0.13 to 0.92 r, about 0.17, leaving only a sliver of the head below the bone's
        // origin.
        float r = s.size.x * std::max(0.5f, headScale);
        // Sits on the shoulders rather than sinking into them as the bigger sphere would.
        Vec3 c{s.center.x, std::max(s.center.y, r * 0.92f), s.center.z};
        // All parts of the head are placed in multiples of r, so the face keeps its proportions at
        // any headScale. The hair's surface lies about 0.95 r straight ahead, inside the head, but
        // about 1.19 r straight up, outside it.
        AddPart(*b, "Head", MeshShape{MeshKind::Sphere, 32}, c, Vec3::One() * (2 * r), Paint::Skin);
        // Slightly larger than the head and set up and back: covers the crown, leaves the face.
        AddPart(*b, "Hair", MeshShape{MeshKind::Sphere, 32}, c + Vec3{0, 0.12f * r, -0.12f * r},
                Vec3::One() * (2.16f * r), Paint::Hair);
        // The face looks along the bone's +z. Each eye's centre is about 0.97 r from the head's
        // centre, just under the skin, so roughly half of it shows.
        for (float side : {-1.0f, 1.0f})
            AddPart(*b, side < 0 ? "EyeL" : "EyeR", MeshShape{MeshKind::Sphere, 16},
                    c + Vec3{side * 0.36f * r, 0.08f * r, 0.9f * r},
                    Vec3{0.26f * r, 0.34f * r, 0.2f * r}, Paint::Eye);
        AddPart(*b, "Mouth", MeshShape{MeshKind::Sphere, 16}, c + Vec3{0, -0.32f * r, 0.9f * r},
                Vec3{0.46f * r, 0.12f * r, 0.16f * r}, Paint::Eye);
        for (float side : {-1.0f, 1.0f})
            AddPart(*b, side < 0 ? "CheekL" : "CheekR", MeshShape{MeshKind::Sphere, 16},
                    c + Vec3{side * 0.56f * r, -0.16f * r, 0.76f * r},
                    Vec3{0.26f * r, 0.18f * r, 0.14f * r}, Paint::Cheek);
    }
    for (auto [arm, fore, hand] :
         {std::tuple{bones::kLeftArm, bones::kLeftForeArm, bones::kLeftHand},
          std::tuple{bones::kRightArm, bones::kRightForeArm, bones::kRightHand}}) {
        // Each bone is tested on its own, so a missing one costs only its own part.
        if (auto* b = bone[arm])
            capsule(*b, "Sleeve", ShapeOf(*b, {{0, -0.14f, 0}, {0.05f, 0.28f, 0}}), chunk, 0.04f,
                    Paint::Outfit);
        if (auto* b = bone[fore])
            capsule(*b, "ForeArm", ShapeOf(*b, {{0, -0.12f, 0}, {0.045f, 0.24f, 0}}), chunk, 0.02f,
                    Paint::Skin);
        if (auto* b = bone[hand]) {
            BoneShape s = ShapeOf(*b, {{0, -0.05f, 0}, {0.05f, 0, 0}});
            // Slightly thinner than chunk alone would give: the fallback radius 0.05 makes a hand
            // 0.1425 across at chunk 1.5, against 0.15 for the sleeve.
            AddPart(*b, "Hand", MeshShape{MeshKind::Sphere}, s.center,
                    Vec3::One() * (2 * s.size.x * chunk * 0.95f), Paint::Skin);
        }
    }
    for (auto [up, low, foot] :
         {std::tuple{bones::kLeftUpLeg, bones::kLeftLeg, bones::kLeftFoot},
          std::tuple{bones::kRightUpLeg, bones::kRightLeg, bones::kRightFoot}}) {
        // Legs take three quarters of the change in thickness: chunk 1.5 gives 1.375, and chunk
        // 0.5 gives 0.625.
        const float legChunk = 1 + (chunk - 1) * 0.75f;
        if (auto* b = bone[up])
            capsule(*b, "Thigh", ShapeOf(*b, {{0, -0.20f, 0}, {0.07f, 0.40f, 0}}), legChunk, 0.06f,
                    Paint::Pants);
        if (auto* b = bone[low])
            capsule(*b, "Shin", ShapeOf(*b, {{0, -0.205f, 0}, {0.06f, 0.41f, 0}}), legChunk, 0.0f,
                    Paint::Pants);
        if (auto* b = bone[foot]) {
            BoneShape s = ShapeOf(*b, {{0, -0.045f, 0.06f}, {0.11f, 0.09f, 0.25f}});
            // The sole stays where the collider's is, so the shoe never sinks into the ground.
            float h = s.size.y * 1.15f;
            // The extra height goes upwards only. For the fallback foot the sole is at -0.045 -
            // 0.045 = -0.09; h is 0.1035, so the centre is at about -0.038 and the bottom is still
            // at -0.09.
            float sole = s.center.y - s.size.y / 2;
            AddPart(*b, "Shoe", Rounded(0.35f), {s.center.x, sole + h / 2, s.center.z + 0.01f},
                    {s.size.x * 1.4f, h, s.size.z * 1.18f}, Paint::Shoe);
        }
    }
    // Applies a SetVisible(false) made before the parts existed, since new parts are not hidden by
    // AddPart.
    if (!visible_) SetVisible(false);
    return true;
}

}  // namespace stumbrix
