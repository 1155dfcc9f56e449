#pragma once
// A skin made of rigid segments, each bound to one bone transform: every segment follows its
// bone with a fixed offset. Rebinding the bones (SetBones) to another hierarchy's transforms of
// the same names makes the skin follow that hierarchy; a null bone freezes its segments where
// they last were.
//
// Scene file fields: "bones": ["Path/From/Root", ...] (object references), "materials":
// ["LibraryName", ...], "segments": [{"bone": 0, "mesh": "capsule", "position": [x,y,z],
// "rotation": [x,y,z], "scale": [x,y,z], "material": 0, "color": "#RRGGBB"?}, ...].

#include <memory>
#include <optional>
#include <vector>

#include "platform/render/material_renderer.h"
#include "platform/render/mesh.h"

namespace platform {

class SkinnedMeshRenderer : public MaterialRenderer {
public:
    struct Segment {
        std::shared_ptr<const Mesh> mesh;
        int bone = 0;   // index into Bones()
        Vec3 position;  // offset in the bone's space
        Quat rotation;
        Vec3 scale{1, 1, 1};
        int material = 0;             // index into the materials
        Color tint = Color::White();  // multiplied with the material colour
    };

    std::vector<Transform*> Bones() const;
    void SetBones(const std::vector<Transform*>& bones);
    Transform* rootBone() const;
    void SetRootBone(Transform* t);

    std::vector<Segment>& Segments() { return segments_; }
    const std::vector<Segment>& Segments() const { return segments_; }
    void AddSegment(Segment s) { segments_.push_back(std::move(s)); }

    // World matrix of one segment: its bone's placement times its offset; a missing bone keeps
    // the last placement seen (or the renderer's own transform before any).
    Mat4 SegmentMatrix(size_t index) const;

    std::optional<Bounds> WorldBounds() const override;

private:
    std::vector<Ref<GameObject>> bones_;
    Ref<GameObject> root_;
    std::vector<Segment> segments_;
    mutable std::vector<Mat4> lastBoneMatrix_;
};

}  // namespace platform
