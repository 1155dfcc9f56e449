/*
 * Lets skin tests run on files of their own instead of the shipped ones. SetUp makes a new folder,
 * points the shipped files and the saves at it, resets the default preference store and starts
 * collecting log lines. A test then calls MakeArchive with the records it wants and advances the
 * world with Frames. TestProvider names the same order record that MakeArchive writes, so the two
 * must change together. TearDown destroys the objects first and removes the folder last, because
 * what is still alive may use the store and the files.
 */
#pragma once
// A small skin archive made in the test's own temporary folder: an order record listing a few
// records, each with a one-segment character and its images, zipped as the build zips the real
// ones. The shipped-files folder and the store point into the same folder for the test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "library/skinunlocking/asset_providers.h"
#include "platform/assets/asset_archive.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/render_backend.h"
#include "platform/store/data_folder.h"
#include "platform/store/preference_store.h"
#include "store/temp_folder.h"

namespace skins_test {

namespace fs = std::filesystem;

// Used both as the folder in the staging area and as the start of the paths inside the archive,
// which therefore agree.
inline const char* kInner = "Assets/_Game/Skins/Test";

class TestProvider : public corvane::skins::DefaultSkinAssetProvider {
public:
    std::string AssetBundlePath() const override { return "skins_test"; }
    std::string OrderAssetName() const override {
        return std::string(kInner) + "/_Skin Order Model.asset";
    }
};

class SkinFixture : public ::testing::Test {
public:
    // A skin object whose mesh has two bones, a hips and a head.
    static nlohmann::json CharacterTemplate(const std::string& name);

protected:
    void SetUp() override {
        folder_ = MakeTempFolder("stx-skins");
        platform::SetShippedFilesFolder(folder_.string());
        platform::SetDataFolder(folder_);
        // Comes after the data folder is set, so a default store left from an earlier test is not
        // used on with its old file.
        platform::PreferenceStore::ResetDefault();
        world_.MakeCurrent();
        sink_ = platform::Log::AddSink(
            [this](platform::LogLevel, const std::string& line) { log_.push_back(line); });
    }
    void TearDown() override {
        // Models unsubscribe from a test's container as they go: they go first, while it stands.
        std::vector<platform::GameObject*> objects;
        // Copies the pointers first, since destroying objects while walking the world's own list
        // could change it underneath the loop.
        for (const auto& go : world_.Objects()) objects.push_back(go.get());
        for (platform::GameObject* go : objects) world_.Destroy(go);
        // A frame for the destruction to be carried out while the log sink, the store and the
        // folder still stand.
        Frames(1);
        // The sink holds a pointer to this fixture and must be gone before the fixture is.
        platform::Log::RemoveSink(sink_);
        platform::PreferenceStore::ResetDefault();
        platform::SetShippedFilesFolder("");
        fs::remove_all(folder_);
    }

    // Zips `names` (records in catalogue order) as the archive `archive`.
    void MakeArchive(const std::string& archive, const std::vector<std::string>& names) {
        // A staging folder for each archive, so a second archive in the same test does not pick up
        // the records of the first.
        fs::path stage = folder_ / ("stage_" + archive);
        fs::path inner = stage / kInner;
        fs::create_directories(inner);
        nlohmann::json order{{"names", nlohmann::json::array()}};
        for (const std::string& name : names) {
            order["names"].push_back({{"path", std::string(kInner) + "/" + name + ".asset"}});
            // The record names its template and images by bare file name, as they lie beside it in
            // the same folder.
            Write(inner / (name + ".asset"),
                  nlohmann::json{{"title", name + " title"},
                                 {"skinTemplate", name + ".prefab"},
                                 {"fillSprite", name + "_default.png"},
                                 {"outlineSprite", name + "_outline.png"},
                                 {"selectionSprite", name + "_selection.png"}}
                      .dump());
            Write(inner / (name + ".prefab"), CharacterTemplate(name).dump());
            // Each image is 4 by 4 pixels with 4 bytes a pixel, 64 bytes of the same value.
            for (const char* suffix : {"_default.png", "_outline.png", "_selection.png"})
                platform::WritePng((inner / (name + suffix)).string(),
                                   std::vector<uint8_t>(4 * 4 * 4, 200), 4, 4);
        }
        Write(inner / "_Skin Order Model.asset", order.dump());
        // Run from inside the staging folder, so the entries begin with "Assets/" and not with a
        // temporary path. The quotes allow for spaces in the paths.
        std::string command = "cd '" + stage.string() + "' && cmake -E tar cf '" +
                              (folder_ / archive).string() + "' --format=zip Assets";
        // A failure leaves this method but not the test that called it, as is usual for ASSERT in
        // a helper.
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    static void Write(const fs::path& path, const std::string& text) {
        // The stream lives for this statement only, so the file is closed and complete before the
        // archive is made from it.
        std::ofstream(path, std::ios::binary) << text;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world_.Tick(1.0f / 60.0f);
    }
    // Counts lines that contain the part, from SetUp onwards; a line with two matches counts once.
    int LogCount(const std::string& part) const {
        int n = 0;
        for (const std::string& line : log_)
            if (line.find(part) != std::string::npos) ++n;
        return n;
    }

    fs::path folder_;
    platform::World world_;
    std::vector<std::string> log_;
    int sink_ = 0;
};

// The segments refer to bones by their place in "bones": 0 is the hips with a box, 1 the head with
// a sphere. A bone is named by its path from the root, so renaming a node means changing both.
inline nlohmann::json SkinFixture::CharacterTemplate(const std::string& name) {
    nlohmann::json doc = nlohmann::json::parse(R"({
      "components": [{"type": "SkinFollowController"}],
      "children": [
        {"name": "Skeleton", "children": [
          {"name": "QuickRigCharacter_Hips", "children": [{"name": "QuickRigCharacter_Head"}]}]},
        {"name": "Body", "components": [{"type": "SkinnedMeshRenderer",
          "bones": ["Skeleton/QuickRigCharacter_Hips",
                    "Skeleton/QuickRigCharacter_Hips/QuickRigCharacter_Head"],
          "segments": [{"bone": 0, "mesh": "box"}, {"bone": 1, "mesh": "sphere"}]}]}]})");
    doc["name"] = name;
    return doc;
}

}  // namespace skins_test
