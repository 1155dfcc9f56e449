// Materials, meshes, skins, cameras and scene-file components, without a GPU.

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/cloth.h"
#include "platform/render/camera.h"
#include "platform/render/cloth_renderer.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_backend.h"
#include "platform/render/render_scene.h"
#include "platform/render/render_settings.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/render/sprite_renderer.h"

namespace {

using namespace platform;

// A renderer starts out sharing its material and gets a private copy the first time material() is
// called. DrawMaterial reads without copying, so b still holds the shared one after being drawn
// from.
TEST(Material, RendererCopiesOnFirstAccessAndSharedStaysShared) {
    World world;
    auto shared = std::make_shared<Material>("Finish", Color::FromHex("#FF0000"));
    auto* a = world.CreateObject("a")->AddComponent<MeshRenderer>();
    auto* b = world.CreateObject("b")->AddComponent<MeshRenderer>();
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);

    auto own = a->material();
    EXPECT_NE(own, shared);
    EXPECT_EQ(a->material(), own) << "copied once only";
    // Changes only the copy that a holds: the shared material and b, which still uses it, stay
    // black.
    own->SetColor("_EmissionColor", Color{1, 1, 0});
    EXPECT_EQ(shared->emission(), Color::Black());
    EXPECT_EQ(b->DrawMaterial().emission(), Color::Black());
    EXPECT_EQ(a->DrawMaterial().emission(), (Color{1, 1, 0}));

    // Changing the shared one reaches every renderer still sharing it.
    shared->SetColor("_Color", Color{0, 0, 1});
    EXPECT_EQ(b->DrawMaterial().color(), (Color{0, 0, 1}));
    EXPECT_EQ(b->sharedMaterial(), shared);

    // One copy given to several renderers (a finish line's parts) is not copied again.
    auto line = std::make_shared<Material>(*shared);
    // A material given through SetMaterial counts as the renderer's own already, so material()
    // hands back the same pointer and the parts keep changing together.
    a->SetMaterial(line);
    b->SetMaterial(line);
    EXPECT_EQ(a->material(), line);
    EXPECT_EQ(b->material(), line);
}

TEST(Material, NamedPropertiesAndJsonWithBadValues) {
    Material m("M");
    // An unset colour reads as white, but emission has its own default of black; otherwise a plain
    // material would glow.
    EXPECT_EQ(m.GetColor("_Unknown"), Color::White());
    EXPECT_EQ(m.emission(), Color::Black());
    m.SetFloat("_Glossiness", 0.4f);
    EXPECT_FLOAT_EQ(m.GetFloat("_Glossiness"), 0.4f);
    // An alpha below one is enough to turn blending on.
    m.SetAlpha(0.5f);
    EXPECT_TRUE(m.IsBlended());

    LogCapture log;
    // Fields are read one by one: the bad emission is logged by name and skipped, and the good
    // fields around it still apply.
    Material j = Material::FromJson(
        "J", nlohmann::json::parse(R"({"color": "#00FF00", "emission": "nope", "alpha": 1,
                                      "colors": {"_Tint": [1, 0, 0, 1]}, "floats": {"_X": 2}})"));
    EXPECT_EQ(j.color(), (Color{0, 1, 0, 1}));
    EXPECT_EQ(j.emission(), Color::Black()) << "a bad colour keeps the default";
    EXPECT_EQ(j.GetColor("_Tint"), (Color{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(j.GetFloat("_X"), 2);
    EXPECT_TRUE(log.Contains("emission", LogLevel::Error));
}

TEST(MaterialLibrary, ReloadKeepsRenderersInStep) {
    auto& lib = MaterialLibrary::Instance();
    // The library is one instance for the whole process, so the test empties it before and after
    // to keep its entries out of other tests.
    lib.Clear();
    // Get makes an entry for a name not yet loaded. Loading then fills that same object instead of
    // replacing it, so anyone already holding the pointer sees the new colour. Find makes nothing
    // and returns null.
    auto ground = lib.Get("Ground");
    lib.LoadJson(nlohmann::json::parse(R"({"Ground": {"color": "#112233"}})"));
    EXPECT_EQ(lib.Get("Ground"), ground);
    EXPECT_EQ(ground->color(), Color::FromHex("#112233"));
    EXPECT_EQ(lib.Find("Missing"), nullptr);
    LogCapture log;
    EXPECT_FALSE(lib.LoadFile("/nonexistent/materials.json"));
    EXPECT_TRUE(log.Contains("Cannot open", LogLevel::Error));
    lib.Clear();
}

class BuiltinMesh : public ::testing::TestWithParam<MeshKind> {};

// Every triangle faces outward (clockwise seen from outside), so culling never eats a face.
TEST_P(BuiltinMesh, TrianglesFaceOutward) {
    MeshShape shape{GetParam(), 24, 0.15f, 0.2f};
    auto mesh = Mesh::Builtin(shape);
    ASSERT_FALSE(mesh->indices.empty());
    EXPECT_EQ(mesh->indices.size() % 3, 0u);
    int outward = 0, total = 0;
    for (size_t i = 0; i < mesh->indices.size(); i += 3) {
        const auto& a = mesh->vertices[mesh->indices[i]];
        const auto& b = mesh->vertices[mesh->indices[i + 1]];
        const auto& c = mesh->vertices[mesh->indices[i + 2]];
        // The corner order gives the face direction. The sum of the three vertex normals stands in
        // for their average, as only the sign of the dot product counts.
        Vec3 n = Vec3::Cross(b.position - a.position, c.position - a.position);
        // At a pole two corners meet in one point, so the triangle has no area and no direction to
        // test. The limit is on the squared length, so it means a length of about 1e-6.
        if (n.SqrLength() < 1e-12f) continue;  // degenerate pole triangles
        ++total;
        if (Vec3::Dot(n, a.normal + b.normal + c.normal) > 0) ++outward;
    }
    EXPECT_EQ(outward, total);
    // Equal parameters return the same pointer, so renderers of one shape share one mesh.
    EXPECT_EQ(Mesh::Builtin(shape), mesh) << "shared per parameter set";
}

// Runs the test once per kind, so a failure points to the shape at fault.
INSTANTIATE_TEST_SUITE_P(Kinds, BuiltinMesh,
                         ::testing::Values(MeshKind::Box, MeshKind::RoundedBox, MeshKind::Sphere,
                                           MeshKind::Capsule, MeshKind::Cylinder, MeshKind::Plane,
                                           MeshKind::Quad, MeshKind::Cone, MeshKind::Torus,
                                           MeshKind::Arch));

TEST(Mesh, ShapesHaveTheDocumentedSizes) {
    struct Case {
        MeshKind kind;
        Vec3 size;
    };
    // Capsule and cylinder are two units high at scale one, and the plane has no thickness.
    // Scaling code has to count on these sizes.
    for (Case c : {Case{MeshKind::Box, {1, 1, 1}}, Case{MeshKind::Sphere, {1, 1, 1}},
                   Case{MeshKind::Capsule, {1, 2, 1}}, Case{MeshKind::Cylinder, {1, 2, 1}},
                   Case{MeshKind::Plane, {1, 0, 1}}, Case{MeshKind::RoundedBox, {1, 1, 1}}}) {
        Vec3 s = Mesh::Builtin({c.kind})->bounds.Size();
        EXPECT_NEAR(s.x, c.size.x, 1e-3) << static_cast<int>(c.kind);
        EXPECT_NEAR(s.y, c.size.y, 1e-3) << static_cast<int>(c.kind);
        EXPECT_NEAR(s.z, c.size.z, 1e-3) << static_cast<int>(c.kind);
    }
}

// A curved shape's coarser twin never strays further from it than its error says (checked as
// how far any fine vertex lies outside the coarse hull, for the convex kinds), and costs fewer
// triangles; flat shapes, fine enough shapes and authored meshes have none.
TEST(Mesh, CoarseTwinsStayWithinTheirError) {
    for (MeshKind kind : {MeshKind::Sphere, MeshKind::Capsule, MeshKind::Cylinder, MeshKind::Cone,
                          MeshKind::RoundedBox, MeshKind::Torus, MeshKind::Arch}) {
        SCOPED_TRACE(static_cast<int>(kind));
        // With 24 as its second value every kind in this list has a coarser twin; the last loop
        // shows that spheres at 12 and 8 have none.
        auto fine = Mesh::Builtin({kind, 24, 0.15f, 0.2f});
        ASSERT_TRUE(fine->coarse);
        const Mesh& coarse = *fine->coarse;
        // The twin must save at least half the triangles.
        EXPECT_LE(coarse.indices.size() * 2, fine->indices.size());
        EXPECT_GT(fine->coarseError, 0);
        EXPECT_LT(fine->coarseError, 0.05f);
        // The plane test below holds only for convex shapes. On a ring or an arch, vertices of the
        // far side lie in front of a face's plane although the surface is close.
        if (kind == MeshKind::Torus || kind == MeshKind::Arch) continue;
        float outside = 0;
        for (size_t i = 0; i < coarse.indices.size(); i += 3) {
            // Any corner will do as the plane's origin. Every fine vertex is measured against each
            // coarse face, and the largest distance in front of a face is how far the fine shape
            // sticks out of the coarse one.
            Vec3 a = coarse.vertices[coarse.indices[i]].position;
            Vec3 n = Vec3::Cross(coarse.vertices[coarse.indices[i + 1]].position - a,
                                 coarse.vertices[coarse.indices[i + 2]].position - a);
            if (n.SqrLength() < 1e-12f) continue;
            // Unit length turns the dot product below into a distance in mesh units, comparable
            // with coarseError.
            n = n.Normalized();
            for (const auto& v : fine->vertices)
                outside = std::max(outside, Vec3::Dot(v.position - a, n));
        }
        EXPECT_LE(outside, fine->coarseError + 1e-5f);
    }
    for (MeshShape none : {MeshShape{MeshKind::Box}, MeshShape{MeshKind::Plane},
                           MeshShape{MeshKind::Sphere, 12}, MeshShape{MeshKind::Sphere, 8}})
        EXPECT_FALSE(Mesh::Builtin(none)->coarse) << static_cast<int>(none.kind);
}

TEST(Mesh, AuthoredJsonIsCheckedAndNormalsAreMade) {
    // No normals are given, so they come from the corner order: (0,1,0) x (1,0,0) = (0,0,-1),
    // hence z near -1.
    auto m = Mesh::FromJson(
        nlohmann::json::parse(R"({"vertices": [[0,0,0],[0,1,0],[1,0,0]], "triangles": [0,1,2]})"));
    EXPECT_EQ(m->vertices.size(), 3u);
    EXPECT_NEAR(m->vertices[0].normal.z, -1, 1e-5);
    // Indices 1 and 2 point past the single vertex. This and the two-number vertex below must
    // throw instead of giving a mesh that reads out of range.
    EXPECT_THROW(
        Mesh::FromJson(nlohmann::json::parse(R"({"vertices": [[0,0,0]], "triangles": [0,1,2]})")),
        std::runtime_error);
    EXPECT_THROW(Mesh::FromJson(nlohmann::json::parse(R"({"vertices": [[0,0]], "triangles": []})")),
                 std::runtime_error);
}

TEST(MeshRenderer, WorldBoundsFollowTheTransform) {
    World world;
    auto* go = world.CreateObject("box");
    go->transform().SetPosition({10, 0, 0});
    // On a unit box this scale gives half-sizes of 1, 2 and 3. The quarter turn about y further
    // down swaps x and z, so they become 3 and 1.
    go->transform().SetLocalScale({2, 4, 6});
    auto* r = go->AddComponent<MeshRenderer>();
    auto b = r->WorldBounds();
    ASSERT_TRUE(b);
    EXPECT_NEAR(b->center.x, 10, 1e-4);
    EXPECT_NEAR(b->extents.y, 2, 1e-4);
    go->transform().SetEulerAngles({0, 90, 0});
    b = r->WorldBounds();
    EXPECT_NEAR(b->extents.x, 3, 1e-3);
    EXPECT_NEAR(b->extents.z, 1, 1e-3);
}

TEST(SkinnedMeshRenderer, SegmentsFollowTheirBonesAndRebinding) {
    World world;
    auto* skinRoot = world.CreateObject("Skin");
    auto* ownBone = world.CreateObject("Hips", &skinRoot->transform());
    auto* skin = skinRoot->AddComponent<SkinnedMeshRenderer>();
    // A segment refers to its bone by index in this list, so giving the skin another list later
    // moves its segments to another skeleton without touching them.
    skin->SetBones({&ownBone->transform()});
    SkinnedMeshRenderer::Segment seg;
    seg.mesh = Mesh::Builtin({MeshKind::Capsule});
    seg.position = {0, 1, 0};
    skin->AddSegment(seg);

    auto* player = world.CreateObject("Player");
    auto* hips = world.CreateObject("Hips", &player->transform());
    hips->transform().SetPosition({3, 0, 0});
    skin->SetBones({&hips->transform()});
    // Column 3 of the matrix holds the translation: the bone at (3,0,0) plus the segment's offset
    // (0,1,0) gives (3,1,0). After the bone moves to (5,2,0) it gives (5,3,0).
    Mat4 m = skin->SegmentMatrix(0);
    EXPECT_NEAR(m.At(0, 3), 3, 1e-5);
    EXPECT_NEAR(m.At(1, 3), 1, 1e-5);
    hips->transform().SetPosition({5, 2, 0});
    m = skin->SegmentMatrix(0);
    EXPECT_NEAR(m.At(0, 3), 5, 1e-5);
    EXPECT_NEAR(m.At(1, 3), 3, 1e-5);
    ASSERT_EQ(skin->Bones().size(), 1u);
    EXPECT_EQ(skin->Bones()[0], &hips->transform());

    // A missing bone leaves its part where it last was.
    skin->SetBones({nullptr});
    m = skin->SegmentMatrix(0);
    EXPECT_NEAR(m.At(0, 3), 5, 1e-5);
    EXPECT_TRUE(skin->WorldBounds().has_value());
}

TEST(Camera, MainCameraAndScreenMappingRoundTrip) {
    World world;
    // Screen mapping needs the size first. The point the camera looks at must land in the middle,
    // at 270 and 480.
    world.GetSystem<Input>().SetScreenSize({540, 960});
    auto* other = world.CreateObject("Other")->AddComponent<Camera>();
    auto* camGo = world.CreateObject("Main");
    camGo->SetTag("MainCamera");
    auto* cam = camGo->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(world), cam);
    // With the tag gone no camera is marked as main, and the lookup falls back to the one created
    // first.
    camGo->SetTag("");
    EXPECT_EQ(Camera::Main(world), other);

    camGo->transform().SetPosition({1, 4, -6});
    camGo->transform().LookAt({0, 0, 5});
    Vec3 centre = cam->WorldToScreenPoint({0, 0, 5});
    EXPECT_NEAR(centre.x, 270, 0.5);
    EXPECT_NEAR(centre.y, 480, 0.5);
    Vec3 p{1.5f, 0.3f, 3};
    Vec3 s = cam->WorldToScreenPoint(p);
    Ray ray = cam->ScreenPointToRay({s.x, s.y});
    // Projecting loses the depth, so the ray can't return p itself. The nearest point on the ray
    // to p is found by projecting onto its direction, which has to be of unit length, and must
    // coincide with p.
    Vec3 closest = ray.GetPoint(Vec3::Dot(p - ray.origin, ray.direction));
    EXPECT_LT(Vec3::Distance(closest, p), 1e-3);
    // Above the screen's middle means higher in the world.
    EXPECT_GT(cam->WorldToScreenPoint({0, 2, 5}).y, centre.y);
}

// What a camera's volume holds: in front, off to a side, behind, beyond the far plane, straddling
// a side, and a box around the camera itself.
TEST(ClipVolume, BoxesInsideOutsideAndAcrossItsSides) {
    World world;
    auto* camGo = world.CreateObject("Main");
    camGo->transform().SetPosition({0, 2, -10});
    camGo->transform().LookAt({0, 2, 0});
    auto* cam = camGo->AddComponent<Camera>();
    cam->fieldOfView = 60;
    cam->nearClip = 0.3f;
    cam->farClip = 100;
    // 0.5625 is 540 / 960, width over height. At depth d the view reaches d x tan 30 = 0.577d up
    // and 0.325d sideways. A box at z = 0 reaches back to depth 11, where the side lies at 3.57:
    // the one starting at x = 3 is in and the one starting at x = 4 is out.
    const Mat4 vp = Mat4::Perspective(60, 0.5625f, 0.3f, 100) * cam->ViewMatrix();
    // Boxes are given as centre and half-size. The last two rows have every corner outside the
    // view and still count as in, so testing corners one at a time would fail them. With the
    // camera at z = -10 the far plane lies at z = 90, between the two far-plane rows.
    struct Case {
        const char* what;
        Bounds box;
        bool in;
    } cases[] = {
        {"ahead", {{0, 2, 0}, {1, 1, 1}}, true},
        {"far to the right", {{40, 2, 0}, {1, 1, 1}}, false},
        {"just reaching in from the right", {{5, 2, 0}, {2, 1, 1}}, true},
        {"just short of the right side", {{6, 2, 0}, {2, 1, 1}}, false},
        {"above the top", {{0, 30, 0}, {1, 1, 1}}, false},
        {"behind", {{0, 2, -20}, {1, 1, 1}}, false},
        {"past the far plane", {{0, 2, 95}, {1, 1, 1}}, false},
        {"across the far plane", {{0, 2, 90}, {1, 1, 1}}, true},
        {"around the camera", {{0, 2, -10}, {50, 50, 50}}, true},
        {"a thin wall across the view", {{0, 2, 0}, {100, 100, 0.01f}}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(IntersectsClipVolume(vp, c.box), c.in) << c.what;
}

TEST(SceneFile, RenderComponentsLoadWithFallbacksForBadFields) {
    // Must come before the load, because the scene file names its components by type and those
    // names are registered here.
    RegisterRenderComponents();
    World world;
    LogCapture log;
    auto doc = nlohmann::json::parse(R"({
      "objects": [
        {"name": "Cam", "tag": "MainCamera", "components": [
          {"type": "Camera", "fieldOfView": 45, "skyTop": "#102030"}]},
        {"name": "Sun", "components": [{"type": "Light", "intensity": 0.8, "shadows": false}]},
        {"name": "Env", "components": [{"type": "RenderSettings", "fogStart": 5, "fogEnd": 9}]},
        {"name": "Arch", "components": [
          {"type": "MeshRenderer", "mesh": "arch", "tube": 0.2, "color": "#FF0000"}]},
        {"name": "Odd", "components": [{"type": "MeshRenderer", "mesh": "teapot"}]},
        {"name": "Fx", "components": [
          {"type": "ParticleSystem", "bursts": [{"time": 0, "count": 12}],
           "startLifetime": [1, 2], "startColors": ["#FF0000", "#00FF00"], "playOnAwake": true}]},
        {"name": "Mark", "components": [{"type": "SpriteRenderer", "texture": "ring", "size": [2, 2]}]},
        {"name": "Hips", "children": [{"name": "Spine"}]},
        {"name": "Skin", "components": [{"type": "SkinnedMeshRenderer", "bones": ["Hips", "Hips/Spine"],
          "segments": [{"bone": 1, "mesh": "sphere", "position": [0, 1, 0]}]}]}
      ]})");
    Scene* scene = world.scenes().LoadSceneFromJson(doc, "render");
    ASSERT_NE(scene, nullptr);
    // One frame lets the system marked playOnAwake start and fire its burst at time 0. The
    // shortest lifetime is a second, so all 12 particles are still there to count.
    world.Tick(1.0f / 60);

    auto* cam = Camera::Main(world);
    ASSERT_NE(cam, nullptr);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 45);
    EXPECT_EQ(cam->skyTop, Color::FromHex("#102030"));
    EXPECT_FALSE(Light::Main(world)->shadows);
    EXPECT_FLOAT_EQ(world.GetSystem<RenderSettings>().fogEnd, 9);

    auto* arch = world.Find("Arch")->GetComponent<MeshRenderer>();
    // Comparing pointers works because equal shape parameters share one mesh; the file gives only
    // the tube, so 24 is the default it must fall back to.
    EXPECT_EQ(arch->mesh(), Mesh::Builtin({MeshKind::Arch, 24, 0.2f}));
    EXPECT_EQ(arch->DrawMaterial().color(), (Color{1, 0, 0, 1}));
    // An unknown mesh name is logged and replaced by a box, so the object stays visible and the
    // rest of the scene still loads.
    EXPECT_TRUE(log.Contains("teapot", LogLevel::Error));
    EXPECT_EQ(world.Find("Odd")->GetComponent<MeshRenderer>()->mesh(),
              Mesh::Builtin({MeshKind::Box}));

    auto* fx = world.Find("Fx")->GetComponent<ParticleSystem>();
    EXPECT_EQ(fx->particleCount(), 12);
    EXPECT_EQ(fx->startColors.size(), 2u);
    // The name "ring" must have been turned into a texture, not left empty.
    EXPECT_NE(world.Find("Mark")->GetComponent<SpriteRenderer>()->texture, nullptr);

    auto* skin = world.Find("Skin")->GetComponent<SkinnedMeshRenderer>();
    ASSERT_EQ(skin->Bones().size(), 2u);
    // Bones keep the order of the file, and a path with a slash leads to a child, so index 1,
    // which the segment uses, is Spine under Hips.
    EXPECT_EQ(skin->Bones()[1], &world.Find("Spine")->transform());
    EXPECT_EQ(skin->Segments().size(), 1u);
}

}  // namespace

namespace {

TEST(ClothRenderer, DrawsTheSimulatedVerticesAndFollowsThem) {
    using namespace platform;
    World world;
    auto* go = world.CreateObject("Flag");
    go->transform().SetPosition({0, 3, 0});
    auto* cloth = go->AddComponent<Cloth>();
    cloth->resolutionX = cloth->resolutionZ = 6;
    // Holds one of the two z edges in place and leaves the other free; the movement checked below
    // depends on that.
    cloth->PinEdgeZ(true, false);
    auto* r = go->AddComponent<ClothRenderer>();
    // A few frames let the cloth simulate and the renderer build its first mesh before it is read.
    for (int i = 0; i < 3; ++i) world.Tick(1.0f / 60);
    const Mesh* m = r->CurrentMesh();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(static_cast<int>(m->vertices.size()), cloth->VertexCount());
    EXPECT_EQ(m->indices.size(), cloth->Triangles().size());
    // The version has to rise when vertices change, which lets a user of the mesh tell that it is
    // out of date without comparing vertices.
    uint64_t version = m->version;
    for (int i = 0; i < 30; ++i) world.Tick(1.0f / 60);
    EXPECT_GT(r->CurrentMesh()->version, version) << "the free edge falls, so the mesh changes";
    ASSERT_TRUE(r->WorldBounds().has_value());
    // The tolerance is wide because the cloth hangs and swings below its starting height of 3; the
    // check is only that the bounds stay near the object.
    EXPECT_NEAR(r->WorldBounds()->center.y, 3, 2.0);

    auto null = CreateNullRenderBackend();
    world.CreateObject("Cam")->AddComponent<Camera>()->transform().SetPosition({0, 3, -5});
    null->Render(world, {540, 960}, nullptr);
    // The cloth is the only thing with a mesh in this world, so a count of one shows that the
    // backend found it.
    EXPECT_EQ(null->Stats().meshInstances, 1);
}

}  // namespace
