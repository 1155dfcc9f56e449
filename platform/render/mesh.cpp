/*
 * Builds triangle meshes for the built-in shapes and from JSON. Create passes a shape to helpers
 * that append vertices and triangles through a Builder; FixWinding then turns the triangles to
 * match their normals, and the bounds are computed last. Builtin caches such meshes and links a
 * fine one to a coarser twin with an estimate of the error. FromJson checks its input as it goes
 * and throws at the first mismatch. Both Create and FromJson take their ids from one atomic
 * counter.
 */
#include "platform/render/mesh.h"

#include <atomic>
#include <cmath>
#include <map>
#include <stdexcept>
#include <tuple>

namespace platform {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// One point of an outline that Lathe turns around y. The normal is stored rather than derived from
// neighbours, which lets the cone give its tip a slanted normal.
struct ProfilePoint {
    float radius, y;  // position in the revolve plane
    float nr, ny;     // normal in the revolve plane
};

// Appends to a mesh it only refers to, so the mesh must outlive it. Shapes may add triangles in
// either order as long as their normals point outwards, because Create runs FixWinding at the end.
class Builder {
public:
    explicit Builder(Mesh& m) : mesh_(m) {}

    // Returns the new vertex's index for use in Tri and QuadIdx; n need not be unit length.
    uint32_t Add(Vec3 p, Vec3 n) {
        mesh_.vertices.push_back({p, n.Normalized(), Color::White()});
        return static_cast<uint32_t>(mesh_.vertices.size() - 1);
    }
    void Tri(uint32_t a, uint32_t b, uint32_t c) {
        mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
    }
    // The corners must follow the outline of the quad, since it is split along the diagonal from a
    // to c.
    void QuadIdx(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }

    // Revolves a profile (top to bottom) around y.
    void Lathe(const std::vector<ProfilePoint>& profile, int segments) {
        // Indices start after the vertices already present, so several parts can go into one mesh.
        uint32_t base = static_cast<uint32_t>(mesh_.vertices.size());
        for (const auto& p : profile) {
            // Runs one step past the last segment: the first and last columns share a position but
            // are separate vertices, so 12 segments give 13 vertices per row.
            for (int s = 0; s <= segments; ++s) {
                float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
                float c = std::cos(a), sn = std::sin(a);
                Add({p.radius * c, p.y, p.radius * sn}, {p.nr * c, p.ny, p.nr * sn});
            }
        }
        uint32_t row = static_cast<uint32_t>(segments + 1);
        for (size_t r = 0; r + 1 < profile.size(); ++r) {
            for (int s = 0; s < segments; ++s) {
                // With 12 segments, base 0, r 1 and s 3, a is 13 + 3 = 16 and the quad is 16, 17,
                // 30, 29. At a pole of radius 0 the row collapses to a point, and one triangle of
                // each quad there has no area.
                uint32_t a = base + static_cast<uint32_t>(r) * row + static_cast<uint32_t>(s);
                QuadIdx(a, a + 1, a + row + 1, a + row);
            }
        }
    }

    // A flat disc at height y facing ny (+1 or -1).
    void Disc(float radius, float y, float ny, int segments) {
        // The disc gets vertices of its own instead of reusing the rim of the side wall, so the
        // edge between them shades as a hard corner.
        uint32_t centre = Add({0, y, 0}, {0, ny, 0});
        uint32_t first = static_cast<uint32_t>(mesh_.vertices.size());
        for (int s = 0; s <= segments; ++s) {
            float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            Add({radius * std::cos(a), y, radius * std::sin(a)}, {0, ny, 0});
        }
        for (int s = 0; s < segments; ++s)
            Tri(centre, first + static_cast<uint32_t>(s), first + static_cast<uint32_t>(s) + 1);
    }

    // Axis-aligned face of the unit cube: normal n, tangents u, v, with a grid of coordinates.
    template <class Map>
    void CubeFace(Vec3 n, Vec3 u, Vec3 v, const std::vector<float>& coords, Map map) {
        // The same coordinates serve both directions: 2 of them give 4 vertices and 1 quad, 6 give
        // 36 vertices and 25 quads.
        uint32_t base = static_cast<uint32_t>(mesh_.vertices.size());
        uint32_t count = static_cast<uint32_t>(coords.size());
        for (float cv : coords) {
            for (float cu : coords) {
                Vec3 p = n * 0.5f + u * cu + v * cv;
                // map may move the flat grid point and supplies the normal for its final place.
                auto [pos, normal] = map(p, n);
                Add(pos, normal);
            }
        }
        for (uint32_t j = 0; j + 1 < count; ++j)
            for (uint32_t i = 0; i + 1 < count; ++i) {
                uint32_t a = base + j * count + i;
                QuadIdx(a, a + 1, a + count + 1, a + count);
            }
    }

    // Clockwise from the front in a left-handed frame is where cross(b - a, c - a) points out.
    void FixWinding() {
        // Compares each triangle's cross product with the sum of its vertex normals, so the
        // normals must be set before this runs. The first triangle of Plane has cross product (0,
        // -1, 0) against a normal sum of (0, 3, 0); the dot product is -3, so two corners are
        // swapped. A triangle without area gives 0 and is left alone.
        auto& idx = mesh_.indices;
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            const auto& a = mesh_.vertices[idx[i]];
            const auto& b = mesh_.vertices[idx[i + 1]];
            const auto& c = mesh_.vertices[idx[i + 2]];
            Vec3 geo = Vec3::Cross(b.position - a.position, c.position - a.position);
            Vec3 n = a.normal + b.normal + c.normal;
            if (Vec3::Dot(geo, n) < 0) std::swap(idx[i + 1], idx[i + 2]);
        }
    }

private:
    Mesh& mesh_;
};

void BuildBox(Builder& b) {
    // Just the two end coordinates, so each face is a single quad. Faces don't share vertices,
    // which gives 24 in all and keeps the normals flat.
    std::vector<float> coords{-0.5f, 0.5f};
    auto flat = [](Vec3 p, Vec3 n) { return std::pair{p, n}; };
    b.CubeFace({1, 0, 0}, {0, 0, 1}, {0, 1, 0}, coords, flat);
    b.CubeFace({-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, coords, flat);
    b.CubeFace({0, 1, 0}, {1, 0, 0}, {0, 0, 1}, coords, flat);
    b.CubeFace({0, -1, 0}, {1, 0, 0}, {0, 0, 1}, coords, flat);
    b.CubeFace({0, 0, 1}, {1, 0, 0}, {0, 1, 0}, coords, flat);
    b.CubeFace({0, 0, -1}, {1, 0, 0}, {0, 1, 0}, coords, flat);
}

void BuildRoundedBox(Builder& b, float bevel, int segments) {
    // At 0.5 the inner box shrinks to a point and the shape becomes a ball; the lower limit keeps
    // a usable offset for the normal.
    bevel = std::clamp(bevel, 0.001f, 0.5f);
    int k = std::max(2, segments / 6);
    std::vector<float> coords;
    // Grid lines are packed into the bevels at both ends, leaving one wide step for the flat
    // middle. Bevel 0.1 with k 2 gives -0.5, -0.45, -0.4, 0.4, 0.45, 0.5.
    for (int i = 0; i <= k; ++i) coords.push_back(-0.5f + bevel * static_cast<float>(i) / k);
    for (int i = 0; i <= k; ++i) coords.push_back(0.5f - bevel * (1 - static_cast<float>(i) / k));
    float inner = 0.5f - bevel;
    // Finds the nearest point of the inner box and goes out from it by bevel. With bevel 0.1 the
    // corner (0.5, 0.5, 0.5) has c at 0.4 on each axis and ends near 0.458, while (0.5, 0.4, 0.4)
    // stays put with normal +x. Neighbouring faces map their common edge points alike, so no gap
    // opens.
    auto round = [inner, bevel](Vec3 p, Vec3 n) {
        Vec3 c{std::clamp(p.x, -inner, inner), std::clamp(p.y, -inner, inner),
               std::clamp(p.z, -inner, inner)};
        Vec3 d = p - c;
        // The smallest bevel, 0.001, still gives a squared length near 1e-6; the face normal
        // covers an offset too short to normalize.
        Vec3 normal = d.SqrLength() > 1e-10f ? d.Normalized() : n;
        return std::pair{c + normal * bevel, normal};
    };
    b.CubeFace({1, 0, 0}, {0, 0, 1}, {0, 1, 0}, coords, round);
    b.CubeFace({-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, coords, round);
    b.CubeFace({0, 1, 0}, {1, 0, 0}, {0, 0, 1}, coords, round);
    b.CubeFace({0, -1, 0}, {1, 0, 0}, {0, 0, 1}, coords, round);
    b.CubeFace({0, 0, 1}, {1, 0, 0}, {0, 1, 0}, coords, round);
    b.CubeFace({0, 0, -1}, {1, 0, 0}, {0, 1, 0}, coords, round);
}

// Quarter circle of a sphere cap centred at cy, from the pole (top when up) to the equator.
void AddCap(std::vector<ProfilePoint>& out, float radius, float cy, bool top, int rings) {
    for (int i = 0; i <= rings; ++i) {
        float t = static_cast<float>(i) / rings;
        // The upper cap runs from pole to equator and the lower from equator to pole, so appending
        // them in that order keeps the profile going downwards, as Lathe expects.
        float a = top ? t * kPi / 2 : kPi / 2 + t * kPi / 2;  // polar angle from +y
        float nr = std::sin(a), ny = std::cos(a);
        out.push_back({radius * nr, cy + radius * ny, nr, ny});
    }
}

// Sweeps a circle of radius tube along a ring. ringRadius reaches the centre of the tube, so the
// outer edge lies at ringRadius + tube.
void BuildTorus(Builder& b, float ringRadius, float tube, int segments, float sweep,
                bool standing) {
    int tubeSegments = std::max(8, segments / 2);
    // The ring gets about twice the segments for a full turn, scaled by sweep, so a half turn
    // keeps the same step angle with half the steps.
    int ringSegments = std::max(8, static_cast<int>(segments * sweep / (2 * kPi)) * 2);
    std::vector<uint32_t> ids;
    for (int i = 0; i <= ringSegments; ++i) {
        float u = sweep * static_cast<float>(i) / ringSegments;
        // Standing, the ring lies in the xy plane and a sweep of pi arches from +x over +y to -x;
        // otherwise it lies flat in xz.
        Vec3 dir = standing ? Vec3{std::cos(u), std::sin(u), 0} : Vec3{std::cos(u), 0, std::sin(u)};
        Vec3 axis = standing ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
        for (int j = 0; j <= tubeSegments; ++j) {
            float v = 2 * kPi * static_cast<float>(j) / tubeSegments;
            Vec3 n = dir * std::cos(v) + axis * std::sin(v);
            ids.push_back(b.Add(dir * ringRadius + n * tube, n));
        }
    }
    uint32_t row = static_cast<uint32_t>(tubeSegments + 1);
    for (int i = 0; i < ringSegments; ++i)
        for (int j = 0; j < tubeSegments; ++j) {
            uint32_t a = static_cast<uint32_t>(i) * row + static_cast<uint32_t>(j);
            // ids maps grid positions to the indices Add returned, so this works whatever the mesh
            // already holds.
            b.QuadIdx(ids[a], ids[a + 1], ids[a + row + 1], ids[a + row]);
        }
}

// Starts at 1, so 0 is not handed out as the counter begins.
std::atomic<uint64_t> g_nextMeshId{1};

constexpr int kCoarseSegments = 12;

// How far the surface of a shape in fewer segments can lie from the finer one's: the chord's
// sag across the coarser step, once for each direction the surface bends in (the finer
// surface is taken as the true one, which over-counts a little). 0 for shapes without a twin.
float CoarseError(const MeshShape& fine, const MeshShape& coarse) {
    // Distance from the middle of a chord to its arc. Radius 0.5 with 12 segments has a step of 30
    // degrees, giving 0.5 * (1 - cos 15°), about 0.017; a sphere counts it twice, about 0.034.
    auto sag = [](float radius, float step) { return radius * (1 - std::cos(step / 2)); };
    // Must use the same limits as Create, or the estimate would describe a different mesh from the
    // one built.
    const float around = 2 * kPi / static_cast<float>(std::clamp(coarse.segments, 6, 96));
    switch (fine.kind) {
        case MeshKind::Sphere:
        case MeshKind::Capsule:
            // Caps have segments/4 rings over a quarter turn: the same step as around.
            return 2 * sag(0.5f, around);
        case MeshKind::Cylinder:
        case MeshKind::Cone:
            return sag(0.5f, around);
        case MeshKind::Torus:
        case MeshKind::Arch: {
            float tube = std::clamp(fine.tube, 0.005f, 0.5f);
            int tubeSegments = std::max(8, coarse.segments / 2);
            // The ring is judged at its outermost radius, where the sag is largest, with half the
            // step because BuildTorus doubles the ring segments. The tube's own sag is added.
            return sag(0.5f + tube, around / 2) + sag(tube, 2 * kPi / tubeSegments);
        }
        case MeshKind::RoundedBox: {
            float bevel = std::clamp(fine.bevel, 0.001f, 0.5f);
            // Repeats the step count of BuildRoundedBox; change both together.
            int steps = std::max(2, coarse.segments / 6);
            return 2 * sag(bevel, kPi / 2 / static_cast<float>(steps));
        }
        default:
            return 0;
    }
}

}  // namespace

// Matching is case-sensitive, and out stays untouched for an unknown name. Custom has no name
// here.
bool ParseMeshKind(std::string_view name, MeshKind& out) {
    static const std::map<std::string, MeshKind, std::less<>> kinds{
        {"box", MeshKind::Box},
        {"cube", MeshKind::Box},
        {"roundedBox", MeshKind::RoundedBox},
        {"sphere", MeshKind::Sphere},
        {"capsule", MeshKind::Capsule},
        {"cylinder", MeshKind::Cylinder},
        {"plane", MeshKind::Plane},
        {"quad", MeshKind::Quad},
        {"cone", MeshKind::Cone},
        {"torus", MeshKind::Torus},
        {"arch", MeshKind::Arch},
    };
    auto it = kinds.find(name);
    if (it == kinds.end()) return false;
    out = it->second;
    return true;
}

uint64_t Mesh::NextId() {
    return g_nextMeshId.fetch_add(1);
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds = {};
        return;
    }
    // Starting from a real vertex instead of zero keeps the origin out of the box when the mesh
    // lies away from it.
    Vec3 mn = vertices[0].position, mx = mn;
    for (auto& v : vertices) {
        mn = Vec3::Min(mn, v.position);
        mx = Vec3::Max(mx, v.position);
    }
    bounds = Bounds::FromMinMax(mn, mx);
}

void Mesh::RecalculateNormals() {
    for (auto& v : vertices) v.normal = {};
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        auto& a = vertices[indices[i]];
        auto& b = vertices[indices[i + 1]];
        auto& c = vertices[indices[i + 2]];
        // Left unnormalized on purpose of weighting: its length is twice the triangle's area, so
        // large triangles count for more. Its direction follows the corner order, so that order
        // decides which side the normals face.
        Vec3 n = Vec3::Cross(b.position - a.position, c.position - a.position);
        a.normal += n;
        b.normal += n;
        c.normal += n;
    }
    for (auto& v : vertices) v.normal = v.normal.Normalized();
}

// Builds a new mesh with its own id on every call; Builtin is the cached way in.
std::shared_ptr<Mesh> Mesh::Create(MeshShape shape) {
    auto mesh = std::make_shared<Mesh>();
    mesh->id = NextId();
    Builder b(*mesh);
    int seg = std::clamp(shape.segments, 6, 96);
    switch (shape.kind) {
        case MeshKind::Box:
        // Custom has no recipe of its own and gets the plain box.
        case MeshKind::Custom:
            BuildBox(b);
            break;
        case MeshKind::RoundedBox:
            BuildRoundedBox(b, shape.bevel, seg);
            break;
        case MeshKind::Sphere: {
            std::vector<ProfilePoint> p;
            AddCap(p, 0.5f, 0, true, seg / 4);
            std::vector<ProfilePoint> lower;
            AddCap(lower, 0.5f, 0, false, seg / 4);
            // Skips the lower cap's first point, which repeats the equator. With 24 segments each
            // cap has 7 points, and the profile has 13.
            p.insert(p.end(), lower.begin() + 1, lower.end());
            b.Lathe(p, seg);
            break;
        }
        case MeshKind::Capsule: {
            std::vector<ProfilePoint> p;
            AddCap(p, 0.5f, 0.5f, true, seg / 4);
            // Both equators are kept here, as they lie at y 0.5 and -0.5: the quads between them
            // form the straight wall. The whole capsule spans y from -1 to 1.
            AddCap(p, 0.5f, -0.5f, false, seg / 4);
            b.Lathe(p, seg);
            break;
        }
        case MeshKind::Cylinder:
            b.Lathe({{0.5f, 1, 1, 0}, {0.5f, -1, 1, 0}}, seg);
            b.Disc(0.5f, 1, 1, seg);
            b.Disc(0.5f, -1, -1, seg);
            break;
        case MeshKind::Cone: {
            // Side normals lean up by the slope so the cone shades smoothly.
            float len = std::sqrt(1 + 0.25f);
            // The side moves 0.5 outwards while dropping 1, direction (0.5, -1), and (1, 0.5) is
            // at right angles to it: 0.5 - 0.5 = 0. Dividing by len makes it unit length.
            b.Lathe({{0.0f, 0.5f, 1 / len, 0.5f / len}, {0.5f, -0.5f, 1 / len, 0.5f / len}}, seg);
            b.Disc(0.5f, -0.5f, -1, seg);
            break;
        }
        case MeshKind::Plane: {
            uint32_t a = b.Add({-0.5f, 0, -0.5f}, {0, 1, 0});
            uint32_t c = b.Add({0.5f, 0, -0.5f}, {0, 1, 0});
            uint32_t d = b.Add({0.5f, 0, 0.5f}, {0, 1, 0});
            uint32_t e = b.Add({-0.5f, 0, 0.5f}, {0, 1, 0});
            b.QuadIdx(a, c, d, e);
            break;
        }
        case MeshKind::Quad: {
            uint32_t a = b.Add({-0.5f, -0.5f, 0}, {0, 0, -1});
            uint32_t c = b.Add({0.5f, -0.5f, 0}, {0, 0, -1});
            uint32_t d = b.Add({0.5f, 0.5f, 0}, {0, 0, -1});
            uint32_t e = b.Add({-0.5f, 0.5f, 0}, {0, 0, -1});
            b.QuadIdx(a, c, d, e);
            break;
        }
        case MeshKind::Torus:
            BuildTorus(b, 0.5f, std::clamp(shape.tube, 0.005f, 0.5f), seg, 2 * kPi, false);
            break;
        case MeshKind::Arch:
            BuildTorus(b, 0.5f, std::clamp(shape.tube, 0.005f, 0.5f), seg, kPi, true);
            break;
    }
    // Has to follow the shape code, since it needs the complete triangles and normals.
    b.FixWinding();
    mesh->RecalculateBounds();
    return mesh;
}

std::shared_ptr<const Mesh> Mesh::Builtin(const MeshShape& shape) {
    using Key = std::tuple<int, int, float, float>;
    static std::map<Key, std::shared_ptr<const Mesh>> cache;
    bool usesTube = shape.kind == MeshKind::Torus || shape.kind == MeshKind::Arch;
    // Tube and bevel are zeroed for shapes that don't use them, so requests differing only in an
    // ignored field share one mesh.
    Key key{static_cast<int>(shape.kind), shape.segments, usesTube ? shape.tube : 0.0f,
            shape.kind == MeshKind::RoundedBox ? shape.bevel : 0.0f};
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    std::shared_ptr<Mesh> mesh = Create(shape);
    // A sphere of 24 segments gets the 12-segment one as its twin. That inner call fails this
    // test, so the recursion stops after one level. Flat shapes have error 0 and get no twin.
    if (shape.segments > kCoarseSegments) {
        MeshShape coarse = shape;
        coarse.segments = kCoarseSegments;
        if (float error = CoarseError(shape, coarse); error > 0) {
            mesh->coarse = Builtin(coarse);
            mesh->coarseError = error;
        }
    }
    cache.emplace(key, mesh);
    return mesh;
}

std::shared_ptr<Mesh> Mesh::FromJson(const nlohmann::json& j) {
    // Throws every time, so the code after a failed check can rely on the condition it tested.
    auto fail = [](const std::string& what) { throw std::runtime_error("mesh: " + what); };
    if (!j.is_object()) fail("not an object");
    if (!j.contains("vertices") || !j["vertices"].is_array()) fail("\"vertices\" missing");
    if (!j.contains("triangles") || !j["triangles"].is_array()) fail("\"triangles\" missing");
    auto mesh = std::make_shared<Mesh>();
    mesh->id = NextId();
    auto vec3 = [&](const nlohmann::json& v, const char* what) {
        if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() ||
            !v[2].is_number())
            fail(std::string("bad ") + what);
        return Vec3{v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    };
    for (auto& v : j["vertices"]) mesh->vertices.push_back({vec3(v, "vertex"), {}, Color::White()});
    const size_t n = mesh->vertices.size();
    for (auto& t : j["triangles"]) {
        if (!t.is_number_integer()) fail("bad triangle index");
        auto i = t.get<int64_t>();
        // Checked as a signed 64-bit value before narrowing, so a negative or huge index can't
        // wrap into range. With 3 vertices, 2 is accepted and 3 is refused.
        if (i < 0 || static_cast<size_t>(i) >= n) fail("triangle index out of range");
        mesh->indices.push_back(static_cast<uint32_t>(i));
    }
    if (mesh->indices.size() % 3 != 0) fail("triangle list is not a multiple of 3");
    // Normals must match the vertices one to one. Without them they are derived from the
    // triangles, which is possible only now that the indices are checked. FixWinding isn't run
    // here, so the file's corner order is kept.
    if (j.contains("normals")) {
        if (!j["normals"].is_array() || j["normals"].size() != n) fail("normals do not match");
        for (size_t i = 0; i < n; ++i)
            mesh->vertices[i].normal = vec3(j["normals"][i], "normal").Normalized();
    } else {
        mesh->RecalculateNormals();
    }
    // Optional, one per vertex; without it the vertices stay white. Arrays may have 3 or more
    // entries, and a missing fourth means alpha 1.
    if (j.contains("colors")) {
        if (!j["colors"].is_array() || j["colors"].size() != n) fail("colors do not match");
        for (size_t i = 0; i < n; ++i) {
            auto& c = j["colors"][i];
            if (c.is_string()) {
                if (!Color::ParseHex(c.get<std::string>(), mesh->vertices[i].color))
                    fail("bad colour");
            } else if (c.is_array() && c.size() >= 3)
                mesh->vertices[i].color = {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(),
                                           c.size() > 3 ? c[3].get<float>() : 1.0f};
            else
                fail("bad colour");
        }
    }
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace platform
