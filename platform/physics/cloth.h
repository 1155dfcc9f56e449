#pragma once
// A rectangular cloth patch on the object's local xz plane, simulated as a soft body. It drapes
// over and is pushed by the world's bodies; pinned vertices hold to the object.

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace platform {

class PhysicsWorld;
class CapsuleCollider;
class SphereCollider;
namespace physics_detail {
struct ClothData;
struct WorldImpl;
}  // namespace physics_detail

class Cloth : public Component {
public:
    ~Cloth() override;
    static void Describe(Fields<Cloth> f);

    // Set before the cloth is enabled (or call Rebuild()).
    Vec2 size{2, 2};                         // x and z extent, local units
    int resolutionX = 12, resolutionZ = 12;  // vertices along each side
    float mass = 1.0f;
    float stiffness = 0.8f;  // 0..1
    float damping = 0.05f;
    float friction = 0.5f;
    // Vertex indices (z * resolutionX + x) that stay at their rest place on the object.
    std::vector<int> pinnedVertices;
    void PinEdgeZ(bool minEdge, bool maxEdge);  // pins whole rows at either z edge

    // The bodies the game wants the cloth to drape over. The cloth collides with every body of
    // the world anyway; the lists are kept for the game's own use.
    void SetCapsuleColliders(std::vector<CapsuleCollider*> capsules);
    void SetSphereColliders(std::vector<std::pair<SphereCollider*, SphereCollider*>> spheres);
    const std::vector<CapsuleCollider*>& CapsuleColliders() const { return capsules_; }

    // World-space vertex positions after the last step, and the triangle list (3 per face).
    const std::vector<Vec3>& Vertices() const { return vertices_; }
    const std::vector<uint32_t>& Triangles() const { return triangles_; }
    int VertexCount() const { return static_cast<int>(vertices_.size()); }

    // Whether the cloth is out of the simulation, at rest with nothing near it; it wakes when a
    // body comes near or a pinned vertex moves.
    bool IsSleeping() const;

    void Rebuild();
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    friend struct physics_detail::WorldImpl;
    PhysicsWorld* physics_ = nullptr;
    physics_detail::ClothData* data_ = nullptr;
    std::vector<CapsuleCollider*> capsules_;
    std::vector<std::pair<SphereCollider*, SphereCollider*>> spheres_;
    std::vector<Vec3> vertices_;
    std::vector<uint32_t> triangles_;
};

}  // namespace platform
