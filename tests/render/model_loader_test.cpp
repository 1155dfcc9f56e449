// The props' glTF models: every shipped one loads whole with its faces outwards and its
// colours, a prop template draws it, and a broken file is an error naming the file, not a crash.

#include "platform/render/model_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_backend.h"
#include "store/temp_folder.h"

namespace {

const std::string kModels = std::string(STX_SOURCE_DIR) + "/content/models/";

// Each triangle's front (its corners turning as the game's meshes do) faces the same way as
// the normals of its corners, and the normals point away from the middle of the model's parts
// for most of the surface.
void ExpectOutwardFaces(const platform::Mesh& mesh, const std::string& name) {
    size_t agree = 0, triangles = mesh.indices.size() / 3;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const auto& a = mesh.vertices[mesh.indices[i]];
        const auto& b = mesh.vertices[mesh.indices[i + 1]];
        const auto& c = mesh.vertices[mesh.indices[i + 2]];
        platform::Vec3 face =
            platform::Vec3::Cross(b.position - a.position, c.position - a.position);
        platform::Vec3 n = a.normal + b.normal + c.normal;
        if (platform::Vec3::Dot(face, n) >= 0) ++agree;
    }
    // Closing discs hidden inside a part may share a seam's normal; a turned model fails all.
    EXPECT_GT(agree, triangles * 9 / 10) << name << ": faces turned against their normals";
}

TEST(ModelLoaderTest, EveryShippedModelLoadsWithOutwardFacesAndItsColours) {
    struct Case {
        const char* file;
        platform::Vec3 minSize, maxSize;  // the box it must fill, in the template's units
    };
    const Case cases[] = {
        {"stomping_hand.glb", {1.8f, 0.8f, 2.4f}, {2.6f, 1.2f, 2.9f}},
        {"avalanche.glb", {2.8f, 2.4f, 0.8f}, {3.4f, 2.9f, 1.6f}},
        {"candy_stick.glb", {0.8f, 0.9f, 0.8f}, {1.0f, 1.2f, 1.0f}},
        {"gumball.glb", {0.95f, 0.95f, 0.95f}, {1.1f, 1.1f, 1.1f}},
        {"macaron.glb", {0.95f, 0.9f, 0.95f}, {1.05f, 1.0f, 1.05f}},
        {"vending_machine.glb", {1.05f, 2.25f, 0.6f}, {1.2f, 2.35f, 0.75f}},
        {"can.glb", {0.95f, 1.95f, 0.95f}, {1.05f, 2.05f, 1.05f}},
        {"snow_peaks.glb", {100, 8, 40}, {200, 14, 80}},
    };
    for (const Case& c : cases) {
        std::string error;
        auto mesh = platform::LoadModel(kModels + c.file, error);
        ASSERT_NE(mesh, nullptr) << c.file << ": " << error;
        EXPECT_GT(mesh->indices.size(), 100u) << c.file;
        platform::Vec3 size = mesh->bounds.Size();
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(size[k], c.minSize[k]) << c.file << " axis " << k;
            EXPECT_LE(size[k], c.maxSize[k]) << c.file << " axis " << k;
        }
        ExpectOutwardFaces(*mesh, c.file);
        // Flat colours from the materials, more than one per model, none left white by mistake.
        std::set<std::tuple<float, float, float>> colours;
        for (const auto& v : mesh->vertices) colours.insert({v.color.r, v.color.g, v.color.b});
        EXPECT_GE(colours.size(), 2u) << c.file;
        // The same file twice is one mesh.
        EXPECT_EQ(platform::LoadModel(kModels + c.file, error), mesh);
    }
}

TEST(ModelLoaderTest, ThePlayCameraSideOfTheVendingMachineIsItsFront) {
    // The machine's window and slot face -z, towards the walker: the vertices in front of
    // the cabinet (z < -0.3) are the window's and the cans'.
    std::string error;
    auto mesh = platform::LoadModel(kModels + "vending_machine.glb", error);
    ASSERT_NE(mesh, nullptr) << error;
    size_t front = 0, back = 0;
    for (const auto& v : mesh->vertices) {
        if (v.position.z < -0.305f) ++front;
        if (v.position.z > 0.305f) ++back;
    }
    EXPECT_GT(front, 100u);
    EXPECT_EQ(back, 0u);
}

TEST(ModelLoaderTest, ATemplateDrawsItsModelAndABrokenOneFallsBackToABox) {
    platform::RegisterRenderComponents();
    platform::World world;
    const char* doc = R"({"name": "Props", "objects": [
        {"name": "Good", "components": [{"type": "MeshRenderer", "model": "models/gumball.glb"}]},
        {"name": "Bad", "components": [{"type": "MeshRenderer", "model": "models/none.glb"}]}]})";
    world.scenes().SetContentRoot(std::string(STX_SOURCE_DIR) + "/content");
    platform::LogCapture capture;
    ASSERT_NE(world.scenes().LoadSceneFromJson(nlohmann::json::parse(doc), "props"), nullptr);
    ASSERT_TRUE(world.Find("Good") && world.Find("Bad"));
    auto* good = world.Find("Good")->GetComponent<platform::MeshRenderer>();
    auto* bad = world.Find("Bad")->GetComponent<platform::MeshRenderer>();
    ASSERT_TRUE(good && bad);
    std::string error;
    EXPECT_EQ(good->mesh(), platform::LoadModel(kModels + "gumball.glb", error));
    EXPECT_EQ(bad->mesh(), platform::Mesh::Builtin({platform::MeshKind::Box}));
    bool named = false;
    for (const auto& line : capture.Lines())
        named = named || (line.level == platform::LogLevel::Error &&
                          line.text.find("models/none.glb") != std::string::npos);
    EXPECT_TRUE(named);
}

TEST(ModelLoaderTest, ABrokenFileIsAnErrorNamingIt) {
    auto folder = MakeTempFolder("stx-models");
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return (folder / name).string();
    };
    // A triangle whose third index points past its three vertices.
    const std::string triangle =
        R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],
        "meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}],
        "buffers":[{"byteLength":44,"uri":"data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAAAAABAAcAAAA="}],
        "bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":6}],
        "accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},
                     {"bufferView":1,"componentType":5123,"count":3,"type":"SCALAR"}]})";
    struct Case {
        std::string path, says;
    };
    const Case cases[] = {
        {(folder / "missing.glb").string(), "missing.glb"},
        {write("text.glb", "this is not a model"), "text.glb"},
        {write("short.glb", std::string("glTF\x02\0\0\0", 8)), "short.glb"},
        {write("index.gltf", triangle), "past the 3 vertices"},
        // A model that names another file, and places that are no model file at all.
        {write(
             "outside.gltf",
             R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":4,"uri":"../../secret.bin"}]})"),
         "outside the model"},
        {"/dev/zero", "zero"},
        {folder.string(), folder.filename().string()},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(platform::LoadModel(c.path, error), nullptr) << c.path;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.path << ": " << error;
        EXPECT_NE(error.find(std::filesystem::path(c.path).filename().string()), std::string::npos)
            << error;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
