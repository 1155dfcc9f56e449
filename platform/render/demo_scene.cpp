/*
 * Fills a world with a fixed show scene: lighting and camera first, then the walkway, obstacles,
 * scenery and a posed figure, and finally an optional shadow slab, confetti and interface. Small
 * helpers create each object with its transform and component, while the main function places them
 * by number. Pointers and points that callers need are collected in the returned DemoScene. The
 * sun has to exist before the slab, whose shadow position is worked out from the light's
 * direction.
 */
#include "platform/render/demo_scene.h"

#include <cmath>

#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_settings.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprite.h"
#include "platform/ui/text.h"

namespace platform {

namespace {

Color Hex(const char* h) {
    return Color::FromHex(h);
}

// The transform is set in local space, so position, angles and scale are relative to the parent
// when one is given. The renderer is returned so that callers can go on to adjust the material or
// reach the object.
MeshRenderer* AddMesh(World& world, const char* name, MeshShape shape, Vec3 pos, Vec3 scale,
                      Color color, Vec3 euler = {}, Transform* parent = nullptr) {
    GameObject* go = world.CreateObject(name, parent);
    go->transform().SetLocalPosition(pos);
    go->transform().SetLocalEulerAngles(euler);
    go->transform().SetLocalScale(scale);
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetShape(shape);
    r->material()->SetColor(color);
    return r;
}

// Bones carry no renderer; they exist so that skin segments have a transform to follow. Offsets
// are from the parent bone, so moving the hips carries the whole figure.
GameObject* Bone(World& world, const char* name, Transform* parent, Vec3 local, Vec3 euler = {}) {
    GameObject* go = world.CreateObject(name, parent);
    go->transform().SetLocalPosition(local);
    go->transform().SetLocalEulerAngles(euler);
    return go;
}

// The chunky character: bones as empty objects, one skin whose segments follow them.
GameObject* BuildFigure(World& world, Vec3 at, Color outfit, Color skin) {
    // The root carries the skin and the placement, but the function returns the hips. Callers that
    // want to move the figure as a whole need the hips' parent.
    GameObject* root = world.CreateObject("Figure");
    root->transform().SetPosition(at);
    GameObject* hips = Bone(world, "Hips", &root->transform(), {0, 0.95f, 0});
    GameObject* spine = Bone(world, "Spine", &hips->transform(), {0, 0.12f, 0}, {-6, 0, 0});
    GameObject* head = Bone(world, "Head", &spine->transform(), {0, 0.62f, 0}, {4, 0, 0});
    GameObject* armL = Bone(world, "ArmL", &spine->transform(), {-0.32f, 0.45f, 0}, {-20, 0, -28});
    GameObject* armR = Bone(world, "ArmR", &spine->transform(), {0.32f, 0.45f, 0}, {30, 0, 24});
    GameObject* legL = Bone(world, "LegL", &hips->transform(), {-0.15f, -0.05f, 0}, {22, 0, 0});
    GameObject* legR = Bone(world, "LegR", &hips->transform(), {0.15f, -0.05f, 0}, {-26, 0, 0});
    // Each foot cancels the pitch of its leg, keeping the shoes level: 22 and -22 on the left, -26
    // and 26 on the right. Change a leg's angle and its foot must change with it.
    GameObject* footL = Bone(world, "FootL", &legL->transform(), {0, -0.78f, 0}, {-22, 0, 0});
    GameObject* footR = Bone(world, "FootR", &legR->transform(), {0, -0.78f, 0}, {26, 0, 0});

    auto* skinR = root->AddComponent<SkinnedMeshRenderer>();
    // The order is a contract with the segments below, whose second value is an index into this
    // list: 0 hips, 1 spine, 2 head, 3 and 4 arms, 5 and 6 legs, 7 and 8 feet. Inserting a bone in
    // the middle would shift the later parts onto the wrong bones.
    skinR->SetBones({&hips->transform(), &spine->transform(), &head->transform(),
                     &armL->transform(), &armR->transform(), &legL->transform(), &legR->transform(),
                     &footL->transform(), &footR->transform()});
    auto body = std::make_shared<Material>("FigureOutfit", outfit);
    body->SetFloat("_Glossiness", 0.25f);
    auto skinMat = std::make_shared<Material>("FigureSkin", skin);
    auto dark = std::make_shared<Material>("FigureDark", Hex("#2B2F4A"));
    auto white = std::make_shared<Material>("FigureWhite", Hex("#FFFFFF"));
    // The last value of each segment indexes this list: 0 outfit, 1 skin, 2 dark, 3 white.
    skinR->SetSharedMaterials({body, skinMat, dark, white});
    // Each shape is fetched once and shared by several segments, which differ just in offset,
    // scale and material.
    auto capsule = Mesh::Builtin({MeshKind::Capsule, 24});
    auto sphere = Mesh::Builtin({MeshKind::Sphere, 32});
    auto rbox = Mesh::Builtin({MeshKind::RoundedBox, 24, 0.1f, 0.35f});
    using S = SkinnedMeshRenderer::Segment;
    // Torso, pelvis, head, face, limbs, shoes.
    skinR->AddSegment(S{capsule, 1, {0, 0.26f, 0}, {}, {0.52f, 0.3f, 0.42f}, 0});
    skinR->AddSegment(S{sphere, 0, {0, 0.02f, 0}, {}, {0.5f, 0.36f, 0.42f}, 0});
    skinR->AddSegment(S{sphere, 2, {0, 0.28f, 0}, {}, {0.62f, 0.6f, 0.6f}, 1});
    // The eyes sit at negative z, so the figure faces back along the path towards the camera. The
    // shoes are shifted the same way.
    skinR->AddSegment(S{sphere, 2, {-0.11f, 0.34f, -0.27f}, {}, {0.09f, 0.12f, 0.06f}, 2});
    skinR->AddSegment(S{sphere, 2, {0.11f, 0.34f, -0.27f}, {}, {0.09f, 0.12f, 0.06f}, 2});
    skinR->AddSegment(S{capsule, 3, {0, -0.26f, 0}, {}, {0.15f, 0.17f, 0.15f}, 0});
    skinR->AddSegment(S{capsule, 4, {0, -0.26f, 0}, {}, {0.15f, 0.17f, 0.15f}, 0});
    skinR->AddSegment(S{sphere, 3, {0, -0.56f, 0}, {}, {0.16f, 0.16f, 0.16f}, 1});
    skinR->AddSegment(S{sphere, 4, {0, -0.56f, 0}, {}, {0.16f, 0.16f, 0.16f}, 1});
    skinR->AddSegment(S{capsule, 5, {0, -0.38f, 0}, {}, {0.19f, 0.22f, 0.19f}, 2});
    skinR->AddSegment(S{capsule, 6, {0, -0.38f, 0}, {}, {0.19f, 0.22f, 0.19f}, 2});
    skinR->AddSegment(S{rbox, 7, {0, -0.02f, -0.06f}, {}, {0.22f, 0.14f, 0.36f}, 3});
    skinR->AddSegment(S{rbox, 8, {0, -0.02f, -0.06f}, {}, {0.22f, 0.14f, 0.36f}, 3});
    return hips;
}

void BuildUi(World& world, DemoScene& out) {
    GameObject* canvasGo = world.CreateObject("Canvas");
    canvasGo->AddComponent<RectTransform>();
    auto* scaler = canvasGo->AddComponent<CanvasScaler>();
    // The sizes and positions below are laid out against this portrait reference.
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 0;
    canvasGo->AddComponent<Canvas>();

    // Both anchors are the same point, so the size delta is the element's full size and the
    // position is the offset of its centre from that anchor. An anchor of {0.5, 1} hangs an
    // element from the middle of the parent's top edge, and {0.5, 0} stands it on the bottom edge.
    auto element = [&](const char* name, Transform* parent, Vec2 anchor, Vec2 pos, Vec2 size) {
        GameObject* go = world.CreateObject(name, parent);
        auto* rt = go->AddComponent<RectTransform>();
        rt->SetAnchors(anchor, anchor);
        rt->SetPivot({0.5f, 0.5f});
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        return go;
    };
    auto text = [&](const char* name, Transform* parent, const char* s, float size, Color c,
                    Vec2 pos, Vec2 box, bool bold) {
        GameObject* go = element(name, parent, {0.5f, 0.5f}, pos, box);
        auto* t = go->AddComponent<Text>();
        t->SetText(s);
        t->fontSize = size;
        t->color = c;
        // Labels ignore pointer hits, so a press on the word "PLAY" is left to the button beneath
        // it.
        t->raycastTarget = false;
        if (bold) t->fontName = Font::kBoldName;
        return t;
    };

    // Title panel at the top.
    GameObject* panel =
        element("TitlePanel", &canvasGo->transform(), {0.5f, 1}, {0, -190}, {760, 230});
    // With its centre 190 below the top edge and a height of 230, the panel covers the band from
    // 75 to 305 below that edge.
    auto* panelImg = panel->AddComponent<Image>();
    panelImg->SetSprite(Sprites::RoundedRect(48));
    panelImg->type = Image::Type::Sliced;
    panelImg->color = {1, 1, 1, 0.88f};
    text("Title", &panel->transform(), "LEVEL 3", 84, Hex("#3A3F73"), {0, 30}, {700, 110}, true);
    GameObject* bar = element("Progress", &panel->transform(), {0.5f, 0.5f}, {0, -60}, {560, 34});
    auto* barImg = bar->AddComponent<Image>();
    barImg->SetSprite(Sprites::RoundedRect(17));
    barImg->type = Image::Type::Sliced;
    barImg->color = Hex("#DDE3F5");
    // Shows 60 percent: 336 of the bar's 560 units. Since elements are placed by their centre, the
    // fill is moved left by half the difference, (560 - 336) / 2 = 112, so that both left edges
    // meet at -280. Another width needs its offset recomputed the same way.
    GameObject* fill = element("Fill", &bar->transform(), {0.5f, 0.5f}, {-112, 0}, {336, 34});
    auto* fillImg = fill->AddComponent<Image>();
    fillImg->SetSprite(Sprites::RoundedRect(17));
    fillImg->type = Image::Type::Sliced;
    fillImg->color = Hex("#FFB545");

    // The big action button near the bottom, on a darker lip that reads as depth.
    GameObject* lip =
        element("PlayButtonLip", &canvasGo->transform(), {0.5f, 0}, {0, 286}, {620, 200});
    // The lip has the button's size but sits 14 units lower (286 against 300), so a 14 unit strip
    // shows along the bottom. It is created before the button so that the button covers the rest,
    // and it takes no pointer hits.
    auto* lipImg = lip->AddComponent<Image>();
    lipImg->SetSprite(Sprites::RoundedRect(64));
    lipImg->type = Image::Type::Sliced;
    lipImg->color = Hex("#22A447");
    lipImg->raycastTarget = false;
    GameObject* button =
        element("PlayButton", &canvasGo->transform(), {0.5f, 0}, {0, 300}, {620, 200});
    auto* img = button->AddComponent<Image>();
    img->SetSprite(Sprites::RoundedRect(64));
    img->type = Image::Type::Sliced;
    img->color = Hex("#34C759");
    button->AddComponent<Button>()->targetGraphic = img;
    text("Label", &button->transform(), "PLAY", 96, Color::White(), {0, 4}, {600, 180}, true);
    out.playButton = button;
}

}  // namespace

DemoScene BuildDemoScene(World& world, const DemoSceneOptions& options) {
    DemoScene out;
    RenderSettings& rs = world.GetSystem<RenderSettings>();
    rs.ambientSky = Hex("#BFDDF7");
    rs.ambientGround = Hex("#F2DCC2");
    rs.ambientIntensity = 0.5f;
    rs.fog = true;
    // The same colour as the camera's horizon below, so distant scenery fades into the sky instead
    // of ending against it. Change the two together.
    rs.fogColor = Hex("#D3EEFF");
    rs.fogStart = 18;
    rs.fogEnd = 75;

    GameObject* camGo = world.CreateObject("Main Camera");
    camGo->SetTag("MainCamera");
    camGo->transform().SetPosition({0, 5.2f, -6.5f});
    // Aiming depends on where the camera stands, so the position has to be set first.
    camGo->transform().LookAt({0, 0.6f, 4.5f});
    out.camera = camGo->AddComponent<Camera>();
    out.camera->fieldOfView = 58;
    out.camera->skyTop = Hex("#5AB2F2");
    out.camera->skyHorizon = Hex("#D3EEFF");
    out.camera->skyBottom = Hex("#A8DAF7");

    GameObject* sun = world.CreateObject("Sun");
    // The light points along this vector: steeply down, a little to the left and away from the
    // camera. The negative y is also what the slab's shadow calculation relies on.
    sun->transform().SetRotation(Quat::LookRotation(Vec3{-0.45f, -0.8f, 0.4f}.Normalized()));
    out.light = sun->AddComponent<Light>();
    out.light->color = Hex("#FFF0D8");
    out.light->intensity = 0.9f;
    out.light->shadowStrength = 0.78f;
    out.light->shadowDistance = 40;

    // Water far below the walkway.
    auto* water =
        AddMesh(world, "Water", {MeshKind::Plane}, {0, -2.5f, 30}, {400, 1, 400}, Hex("#5CC8E8"));
    water->material()->SetFloat("_Glossiness", 0.6f);
    water->receiveShadows = false;

    // The walkway: alternating tiles in one colour family, with gaps of void between sections.
    const Color tileA = Hex("#FFD27A"), tileB = Hex("#FFC25C"), side = Hex("#F59E4C");
    for (int i = 0; i < 16; ++i) {
        // Tiles are 3 long and 3 apart, so neighbours touch; the centres run from -3 to 42.
        // Skipping index 6, centred on z = 15, opens a gap from 13.5 to 16.5.
        float z = -3.0f + i * 3.0f;
        if (i == 6) continue;  // a gap
        // Centred at -0.3 with a height of 0.6, the tile has its top at y = 0, the ground level
        // the rest of the scene is placed against. The base below spans -1.8 to -0.6 and so meets
        // the tile's underside.
        AddMesh(world, "Ground", {MeshKind::RoundedBox, 24, 0.1f, 0.06f}, {0, -0.3f, z},
                {2.8f, 0.6f, 3.0f}, i % 2 ? tileA : tileB);
        AddMesh(world, "Base", {MeshKind::Box}, {0, -1.2f, z}, {2.5f, 1.2f, 2.9f}, side);
    }

    // Finish arch with a chequered band.
    const float finishZ = 40;
    auto* arch = AddMesh(world, "FinishArch", {MeshKind::Arch, 48, 0.09f}, {0, 0, finishZ},
                         {3.4f, 3.6f, 3.0f}, Hex("#FF5A7A"));
    arch->material()->SetEmission(Hex("#401020"));
    // Eight squares of 0.35 make 2.8, the width of a tile; the first centre is -1.4 + 0.175 =
    // -1.225. The two rows lie on either side of the finish line, and the squares rise to 0.015
    // above the ground so that they do not flicker against it. The parity of i + j alternates the
    // colours.
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 2; ++j)
            AddMesh(world, "Checker", {MeshKind::Box},
                    {-1.225f + i * 0.35f, 0.005f, finishZ - 0.175f + j * 0.35f},
                    {0.35f, 0.02f, 0.35f}, (i + j) % 2 ? Color::White() : Hex("#30344F"));

    // Obstacles in contrasting colours.
    AddMesh(world, "Bat", {MeshKind::Capsule}, {0.2f, 0.7f, 9.5f}, {0.4f, 1.4f, 0.4f},
            Hex("#7B61FF"), {0, 0, 70});
    AddMesh(world, "Pillar", {MeshKind::Cylinder}, {1.55f, 0.7f, 9.5f}, {0.3f, 0.7f, 0.3f},
            Hex("#7B61FF"));
    AddMesh(world, "Ball", {MeshKind::Sphere}, {-0.7f, 0.45f, 14.0f}, {0.9f, 0.9f, 0.9f},
            Hex("#FF6B6B"));
    AddMesh(world, "Ring", {MeshKind::Torus, 32, 0.12f}, {0.6f, 0.12f, 5.0f}, {1.0f, 1.0f, 1.0f},
            Hex("#48D1A0"));

    // Coins on the path.
    for (int i = 0; i < 4; ++i) {
        // The coins drift left as they recede, from x = 0.35 at z = 6 to x = -0.4 at z = 12.6,
        // ending before the gap. The 90 degree pitch stands the thin discs on edge.
        auto* coin = AddMesh(world, "Coin", {MeshKind::Cylinder, 24},
                             {0.35f - i * 0.25f, 0.5f, 6.0f + i * 2.2f}, {0.45f, 0.05f, 0.45f},
                             Hex("#FFC93C"), {90, 35, 0});
        coin->material()->SetEmission(Hex("#3A2A00"));
        coin->material()->SetFloat("_Glossiness", 0.7f);
    }

    // Guide footprints and the landing marker.
    for (int i = 0; i < 4; ++i) {
        GameObject* fp = world.CreateObject("Footprint");
        // Even steps land at x = 0.42 and odd ones at 0.78, giving a left and right trail from z =
        // 1.4 to 3.65. The small height keeps the sprites from fighting with the tile surface, and
        // the pitch below lays them flat.
        fp->transform().SetPosition({i % 2 ? 0.78f : 0.42f, 0.01f, 1.4f + i * 0.75f});
        fp->transform().SetEulerAngles({90, 0, 0});
        auto* s = fp->AddComponent<SpriteRenderer>();
        s->texture = SpriteRenderer::BuiltinTexture("footprint");
        s->size = {0.34f, 0.52f};
        s->color = Color::FromHex("#B8682A");
        s->color.a = 0.55f;
    }
    GameObject* marker = world.CreateObject("LandingMarker");
    // Continues the trail beyond the last footprint, a touch higher than the prints so that the
    // two would not coincide in depth.
    marker->transform().SetPosition({0.45f, 0.012f, 4.35f});
    marker->transform().SetEulerAngles({90, 0, 0});
    auto* ring = marker->AddComponent<SpriteRenderer>();
    ring->texture = SpriteRenderer::BuiltinTexture("ring");
    ring->size = {0.6f, 0.6f};
    ring->color = {1, 1, 1, 0.85f};

    // Decoration along both sides: trees, rocks and bushes floating on islands.
    std::minstd_rand rng(7);
    // The generator has a fixed seed, so the scenery comes out the same on each run with a given
    // standard library. Each prop draws x, z and size in that order, and rocks draw once more for
    // their turn; adding or reordering a draw rearranges the props that follow.
    std::uniform_real_distribution<float> u(0, 1);
    const Color leaves[] = {Hex("#6BD66B"), Hex("#4CC27A"), Hex("#8EDB5A")};
    for (int i = 0; i < options.props; ++i) {
        float sideSign = i % 2 ? 1.0f : -1.0f;
        // The distance from the centre line runs from 3.2 to 12.2, which keeps props clear of the
        // walkway, whose edge is at 1.4. Sides alternate with the index.
        float x = sideSign * (3.2f + u(rng) * 9.0f);
        float z = -2 + u(rng) * 60;
        float s = 0.7f + u(rng) * 0.8f;
        // Kinds cycle by three while sides cycle by two, so both sides get each kind over six
        // props: trees, for instance, at 0 on the left and 3 on the right.
        switch (i % 3) {
            case 0: {
                // The offsets above the base height are multiplied by s along with the scales, so
                // trunk and crown stay joined at any size.
                AddMesh(world, "Trunk", {MeshKind::Cylinder, 12}, {x, -1.2f + 0.5f * s, z},
                        {0.25f * s, 0.5f * s, 0.25f * s}, Hex("#B07A4F"));
                AddMesh(world, "Crown", {MeshKind::Cone, 16}, {x, -1.2f + 1.9f * s, z},
                        {1.4f * s, 2.0f * s, 1.4f * s}, leaves[i % 3]);
                break;
            }
            case 1:
                AddMesh(world, "Rock", {MeshKind::Sphere, 16}, {x, -1.3f + 0.2f * s, z},
                        {1.1f * s, 0.8f * s, 1.0f * s}, Hex("#C9B8F0"), {0, u(rng) * 90, 0});
                break;
            default:
                AddMesh(world, "Bush", {MeshKind::RoundedBox, 12, 0.1f, 0.45f},
                        {x, -1.3f + 0.35f * s, z}, {1.2f * s, 0.8f * s, 1.2f * s}, leaves[i % 3]);
                break;
        }
        AddMesh(world, "Island", {MeshKind::Cylinder, 20}, {x, -1.9f, z},
                {2.0f * s, 0.6f, 2.0f * s}, Hex("#8FE0A0"));
    }

    out.figure = BuildFigure(world, {-0.45f, 0, 0.6f}, Hex("#3D7BFF"), Hex("#FFD3B0"));

    if (options.shadowSlab) {
        const Vec3 slabPos{1.0f, 2.4f, 6.0f};
        auto* slab =
            AddMesh(world, "Slab", {MeshKind::Box}, slabPos, {1.6f, 0.15f, 1.6f}, Hex("#FF8FB1"));
        out.slab = &slab->gameObject();
        Vec3 d = out.light->Direction();
        // Follows the light from the slab's centre down to y = 0. With the sun's direction in
        // proportion to (-0.45, -0.8, 0.4), the drop of 2.4 moves the shadow by -1.35 in x and 1.2
        // in z, so its centre lands at (-0.35, 0, 7.2). This needs a light that points downwards;
        // a level one would divide by zero.
        float t = slabPos.y / -d.y;
        out.slabShadowCentre = {slabPos.x + d.x * t, 0, slabPos.z + d.z * t};
        // A comparison point on the walkway, 4.7 nearer in z than the centre of the slab's shadow.
        out.litGroundPoint = {0.9f, 0, 2.5f};
    }

    if (options.confetti) {
        GameObject* c = world.CreateObject("Confetti");
        c->transform().SetPosition({0, 0.2f, 4.0f});
        auto* ps = c->AddComponent<ParticleSystem>();
        ps->bursts = {{0, 160}};
        ps->shape = ParticleSystem::Shape::Cone;
        ps->angle = 35;
        ps->startSpeed = {4.5f, 7.5f};
        ps->startLifetime = {2.5f, 3.5f};
        ps->startSize = {0.09f, 0.16f};
        // Reduced gravity and drag work together here: the pieces leave quickly, lose speed and
        // then drift down.
        ps->gravityModifier = 0.35f;
        ps->drag = 1.2f;
        ps->flutter = true;
        ps->startColors = {Hex("#FF5A7A"), Hex("#FFC93C"), Hex("#48D1A0"), Hex("#5AB2F2"),
                           Hex("#B57BFF")};
        ps->duration = 1;
    }

    // Runs last and writes the play button into the result, so without this option that member
    // keeps its default.
    if (options.ui) BuildUi(world, out);
    return out;
}

}  // namespace platform
