// Renders every skin record of the archive source folders into its three images:
// "<name>_default.png" (the skin in colour), "<name>_outline.png" (its silhouette, drawn under
// the fill on the win screen) and "<name>_selection.png" (the head-and-shoulders picture of the
// selection panel). Needs a display (run it under xvfb-run); writes into the folders it reads.
//
//   skin_previews [--source DIR] [--size N]      DIR defaults to the source tree's content/skins

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/flow/game_boot.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/render_backend.h"
#include "platform/render/render_settings.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/window/app_host.h"

namespace fs = std::filesystem;
using platform::Color;
using platform::Vec3;

namespace {

// The background is keyed out: nothing a skin wears is this colour.
const Color kKey = Color::FromHex("#FF00FF");
// Must stay clear of the key. Here green (47) is above red (43), so KeyOut finds a key share of 0
// and leaves the silhouette opaque.
const Color kOutline = Color::FromHex("#2B2F5C");

// Doesn't throw on bad input: a missing file or broken JSON gives a discarded value, which is no
// object, so callers test is_object() before using it.
nlohmann::json ReadJson(const fs::path& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in, nullptr, false);
}

// Background pixels become transparent; the key's bleed on the edges is taken back out.
void KeyOut(std::vector<uint8_t>& rgba) {
    // Four bytes to a pixel. The bound skips an incomplete last pixel and leaves an empty buffer
    // alone.
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        float r = rgba[i] / 255.0f, g = rgba[i + 1] / 255.0f, b = rgba[i + 2] / 255.0f;
        // How much of the pixel is the key: green low while red and blue are high.
        float key = std::clamp(std::min(r, b) - g, 0.0f, 1.0f);
        // Pure key has red and blue at 1 and green at 0, a share of 1, and is cleared completely.
        if (key > 0.85f) {
            rgba[i] = rgba[i + 1] = rgba[i + 2] = rgba[i + 3] = 0;
        } else if (key > 0.25f) {
            // Alpha falls evenly from 1 at a share of 0.25 to 0 at 0.85. A pixel with red and blue
            // 0.8 and green 0.25 has a share of 0.55 and gets half alpha.
            float a = 1.0f - (key - 0.25f) / 0.6f;
            rgba[i + 3] = static_cast<uint8_t>(a * 255);
            // Takes out the key's part and scales the rest back up: for that pixel (0.8 - 0.55) /
            // 0.5 = 0.5. The floor of 0.05 keeps the division from blowing up as alpha nears 0.
            rgba[i] =
                static_cast<uint8_t>(std::clamp((r - key) / std::max(a, 0.05f), 0.0f, 1.0f) * 255);
            rgba[i + 2] =
                static_cast<uint8_t>(std::clamp((b - key) / std::max(a, 0.05f), 0.0f, 1.0f) * 255);
        } else {
            // Alpha is set outright, whatever the frame held there.
            rgba[i + 3] = 255;
        }
    }
}

// Sets up one camera and one light, then uses them for every record. World and host are held by
// reference and must outlive it.
class Previewer {
public:
    Previewer(platform::World& world, platform::AppHost& host, int size)
        : world_(world), host_(host), size_(size) {
        auto& settings = world.GetSystem<platform::RenderSettings>();
        settings.fog = false;
        settings.ambientIntensity = 0.65f;
        platform::GameObject* cam = world.CreateObject("Preview Camera");
        camera_ = cam->AddComponent<platform::Camera>();
        // All three sky colours are the same, so there is no gradient and the whole background
        // matches the key.
        camera_->skyTop = camera_->skyHorizon = camera_->skyBottom = kKey;
        camera_->fieldOfView = 30;
        platform::GameObject* sun = world.CreateObject("Preview Light");
        sun->transform().SetRotation(platform::Quat::Euler(40, 160, 0));
        auto* light = sun->AddComponent<platform::Light>();
        light->intensity = 0.85f;
        light->shadows = false;
    }

    // Draws the two colour pictures first, because the silhouette repaints the mesh. Returns false
    // if any step fails; pictures already written stay on disk.
    bool RenderRecord(const fs::path& folder, const std::string& name) {
        nlohmann::json record = ReadJson(folder / (name + ".asset"));
        if (!record.is_object()) return Fail(name, "the record is not a JSON object");
        // The template is looked up beside the record, and a record "Foo" that names none uses
        // "Foo.prefab".
        nlohmann::json doc = ReadJson(folder / record.value("skinTemplate", name + ".prefab"));
        if (!doc.is_object()) return Fail(name, "the character template is not a JSON object");
        world_.scenes().RegisterTemplate("preview", doc);
        platform::GameObject* skin = world_.scenes().Instantiate("preview");
        Pose(*skin);
        world_.Tick(1.0f / 60);
        auto* mesh = skin->GetComponentInChildren<platform::SkinnedMeshRenderer>(true);
        if (!mesh) return Fail(name, "the character has no skinned mesh");

        // The results are joined with &=, which doesn't short-circuit, so one failed picture
        // doesn't keep the others from being tried.
        bool ok = true;
        Frame({0, 1.05f, 4.4f}, {0, 0.97f, 0});
        ok &= Capture(folder / (name + "_default.png"));
        // With a 30 degree view, about 1.2 units fit in the picture at distance 2.3, against about
        // 2.4 for the full figure at 4.4.
        Frame({0, 1.55f, 2.3f}, {0, 1.38f, 0});
        ok &= Capture(folder / (name + "_selection.png"));
        // The silhouette: every part in one flat colour.
        for (auto& segment : mesh->Segments()) segment.tint = kOutline;
        auto material = mesh->material();
        // Without this the light would still shade the flat tint.
        material->SetFloat("_Unlit", 1);
        // Must match the eye and target of the default picture, or the silhouette won't line up
        // under the fill.
        Frame({0, 1.05f, 4.4f}, {0, 0.97f, 0});
        ok &= Capture(folder / (name + "_outline.png"));
        // Put back so that a later skin using the same material is lit again.
        material->SetFloat("_Unlit", 0);
        // Removed at once, so it can't stand in the next skin's pictures.
        world_.DestroyImmediate(skin);
        platform::Log::Info("SkinPreviews", "Capturing skin " + name);
        return ok;
    }

private:
    bool Fail(const std::string& name, const std::string& why) {
        platform::Log::Error("SkinPreviews", name + ": " + why);
        return false;
    }

    // A relaxed stance: arms a little away from the body, one foot a touch forward.
    void Pose(platform::GameObject& skin) {
        // Replaces a bone's local rotation rather than adding to it. "LeftArm" is looked up as
        // "QuickRigCharacter_LeftArm", and a bone the rig lacks is skipped.
        auto turn = [&](const char* bone, Vec3 euler) {
            if (auto* t = skin.transform().FindDeep(std::string("QuickRigCharacter_") + bone))
                t->SetLocalRotation(platform::Quat::Euler(euler.x, euler.y, euler.z));
        };
        // Left and right take opposite signs about z, so the arms mirror each other.
        turn("LeftArm", {0, 0, -14});
        turn("RightArm", {0, 0, 14});
        turn("LeftForeArm", {-10, 0, -4});
        turn("RightForeArm", {-10, 0, 4});
        skin.transform().SetRotation(platform::Quat::Euler(0, 18, 0));
    }

    // The position is set first, since the direction to the target depends on where the camera
    // stands.
    void Frame(Vec3 eye, Vec3 target) {
        platform::Transform& t = camera_->transform();
        t.SetPosition(eye);
        t.LookAt(target);
    }

    // Renders the current view, reads it back, keys out the background and writes the PNG. Width
    // and height come from the readback, not from size_. False means that reading or writing
    // failed.
    bool Capture(const fs::path& path) {
        platform::Vec2 size{static_cast<float>(size_), static_cast<float>(size_)};
        host_.renderer().Render(world_, size, nullptr);
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        if (!host_.renderer().ReadPixels(rgba, w, h)) return false;
        KeyOut(rgba);
        return platform::WritePng(path.string(), rgba, w, h);
    }

    platform::World& world_;
    platform::AppHost& host_;
    int size_;
    platform::Camera* camera_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    std::string source;
    int size = 256;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option given last without its value falls through to the usage message, like an
        // unknown one.
        if (a == "--source" && i + 1 < argc)
            source = argv[++i];
        else if (a == "--size" && i + 1 < argc)
            size = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "usage: skin_previews [--source DIR] [--size N]\n");
            return 2;
        }
    }
    platform::World world;
    world.MakeCurrent();
    stumbrix::RegisterGameComponents();
    // Settled only now because the default comes from the world's content root.
    if (source.empty()) source = world.scenes().ContentRoot() + "/skins";
    platform::HostOptions options;
    // The window is square and as large as the pictures asked for.
    options.width = options.height = size;
    options.resizable = false;
    options.debugPanel = false;
    options.msaaSamples = 4;
    options.title = "Skin previews";
    platform::AppHost host(world, options);
    if (!host.Open()) return 1;
    Previewer previewer(world, host, size);
    int failures = 0, rendered = 0;
    for (const char* family : {"classic", "ultimate"}) {
        fs::path folder = fs::path(source) / family;
        nlohmann::json order = ReadJson(folder / "_Skin Order Model.asset");
        // The object test comes first because [] on another JSON type is an error. A missing
        // "names" reads as null and fails the array test.
        if (!order.is_object() || !order["names"].is_array()) {
            platform::Log::Error("SkinPreviews", (folder / "_Skin Order Model.asset").string() +
                                                     ": not an order record");
            // A bad order record counts as one failure, and the other family is still rendered.
            ++failures;
            continue;
        }
        for (auto& entry : order["names"]) {
            // Only the bare file name is used: "some/dir/Foo.asset" gives "Foo", looked up in this
            // family's folder.
            std::string name = fs::path(entry.value("path", "")).stem().string();
            if (previewer.RenderRecord(folder, name))
                ++rendered;
            else
                ++failures;
        }
    }
    host.Close();
    std::printf("skin_previews: %d records rendered, %d failed\n", rendered, failures);
    // Exit codes: 0 when nothing failed, 1 for any failure or a window that didn't open, 2 for
    // wrong arguments.
    return failures == 0 ? 0 : 1;
}
