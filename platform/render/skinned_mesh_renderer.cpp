/*
 * Holds bones as object references and resolves them at each use, so a bone that goes away is
 * noticed the next time a segment is placed. SegmentMatrix does that placing for both WorldBounds
 * and the scene gathering, and it remembers each bone's last matrix as it goes.
 */
#include "platform/render/skinned_mesh_renderer.h"

#include "platform/render/mesh_renderer.h"

namespace platform {

std::vector<Transform*> SkinnedMeshRenderer::Bones() const {
    std::vector<Transform*> out;
    out.reserve(bones_.size());
    // Lost bones stay as null entries, so segment bone indices still match.
    for (auto& b : bones_) out.push_back(b ? &b.Get()->transform() : nullptr);
    return out;
}

void SkinnedMeshRenderer::SetBones(const std::vector<Transform*>& bones) {
    bones_.clear();
    for (Transform* t : bones) bones_.emplace_back(t ? &t->gameObject() : nullptr);
}

Transform* SkinnedMeshRenderer::rootBone() const {
    return root_ ? &root_.Get()->transform() : nullptr;
}

void SkinnedMeshRenderer::SetRootBone(Transform* t) {
    root_ = t ? &t->gameObject() : nullptr;
}

Mat4 SkinnedMeshRenderer::SegmentMatrix(size_t index) const {
    const Segment& s = segments_.at(index);
    // The list only grows, and SetBones leaves it alone, so a slot rebound to null keeps the
    // placement last seen there.
    if (lastBoneMatrix_.size() < bones_.size())
        lastBoneMatrix_.resize(bones_.size(), transform().LocalToWorldMatrix());
    Mat4 bone;
    if (s.bone >= 0 && static_cast<size_t>(s.bone) < bones_.size()) {
        size_t b = static_cast<size_t>(s.bone);
        if (GameObject* go = bones_[b].Get())
            lastBoneMatrix_[b] = go->transform().LocalToWorldMatrix();
        bone = lastBoneMatrix_[b];
    } else {
        bone = transform().LocalToWorldMatrix();
    }
    return bone * Mat4::TRS(s.position, s.rotation, s.scale);
}

std::optional<Bounds> SkinnedMeshRenderer::WorldBounds() const {
    std::optional<Bounds> out;
    for (size_t i = 0; i < segments_.size(); ++i) {
        // Segments without a mesh add nothing; if none has one, the result is empty.
        if (!segments_[i].mesh) continue;
        Bounds b = TransformBounds(SegmentMatrix(i), segments_[i].mesh->bounds);
        if (out)
            out->Encapsulate(b);
        else
            out = b;
    }
    return out;
}

}  // namespace platform
