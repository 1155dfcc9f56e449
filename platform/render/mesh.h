#pragma once
// CPU meshes and the built-in shapes. Built-in shapes share one instance per parameter set, so
// hundreds of props cost one GPU buffer each kind.
//
// Shape conventions (before the transform's scale), all centred on the origin:
//   Box: 1 x 1 x 1.           RoundedBox: 1 x 1 x 1 with rounded edges of radius `bevel`.
//   Sphere: diameter 1.       Capsule: along y, height 2, radius 0.5.
//   Cylinder: along y, height 2, radius 0.5.
//   Plane: 1 x 1 in the xz plane facing +y.   Quad: 1 x 1 in the xy plane facing -z.
//   Cone: along y, base radius 0.5 at y = -0.5, tip at y = 0.5.
//   Torus: in the xz plane, ring radius 0.5 to the tube centre, tube radius `tube`.
//   Arch: the upper half of a torus standing in the xy plane (a gateway over the z axis), ring
//         radius 0.5, tube radius `tube`, square-ish tube when `bevel` > 0 is not supported.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace platform {

enum class MeshKind {
    Box,
    RoundedBox,
    Sphere,
    Capsule,
    Cylinder,
    Plane,
    Quad,
    Cone,
    Torus,
    Arch,
    Custom
};

// "box", "roundedBox", "sphere", "capsule", "cylinder", "plane", "quad", "cone", "torus", "arch".
// Returns false for an unknown name.
bool ParseMeshKind(std::string_view name, MeshKind& out);

struct MeshShape {
    MeshKind kind = MeshKind::Box;
    int segments = 24;   // around the axis / rings
    float tube = 0.1f;   // torus and arch tube radius
    float bevel = 0.1f;  // rounded box edge radius
};

struct Mesh {
    struct Vertex {
        Vec3 position;
        Vec3 normal;
        Color color;  // multiplied with the material colour; white for built-in shapes
    };
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;  // triangles, clockwise seen from the front (left-handed)
    Bounds bounds;                  // local
    uint64_t id = NextId();         // unique per mesh for GPU caches; a copy needs a new one
    uint64_t version = 0;           // bump after changing the data of a live mesh (re-upload)
    // A built-in shape's twin in fewer segments, and how far its surface strays from this one
    // (local units): enough where the detail is finer than a texel, as in a shadow map.
    std::shared_ptr<const Mesh> coarse;
    float coarseError = 0;

    void RecalculateBounds();
    // Flat normals for each triangle when the data has none.
    void RecalculateNormals();

    static std::shared_ptr<const Mesh> Builtin(const MeshShape& shape);
    static std::shared_ptr<Mesh> Create(MeshShape shape);
    // {"vertices": [[x,y,z], ...], "triangles": [i0, i1, i2, ...], "normals": [...]?,
    //  "colors": ["#RRGGBB" | [r,g,b,a], ...]?}; throws std::runtime_error naming the problem.
    static std::shared_ptr<Mesh> FromJson(const nlohmann::json& j);
    static uint64_t NextId();
};

}  // namespace platform
