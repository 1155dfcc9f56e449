// Skin archives: a zip opened as the game opens a family's archive, its order records, the skin
// records they list (with their images and character templates), and each template built as
// the skin factory builds it.

#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "library/skinunlocking/skin_models.h"
#include "platform/assets/asset_archive.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "ui_components.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    stx_fuzz::QuietLog();
    stx_fuzz::RegisterUiComponentsOnce();
    const auto path = stx_fuzz::WriteInput(data, size, "skins");
    std::string error;
    auto archive = platform::AssetArchive::Open(path.string(), error);
    if (!archive) return 0;
    // Every entry that reads as an order record names records; every other ".asset" is tried
    // as a record itself. A handful is enough: each input stays quick.
    std::vector<std::string> records;
    for (const auto& name : archive->FileNames()) {
        auto bytes = archive->Read(name, &error);
        if (!bytes) continue;
        if (auto order = corvane::skins::AbstractAssetOrderModel::Parse(*bytes, error)) {
            for (const auto& entry : order->names) records.push_back(entry.path);
        } else if (name.ends_with(".asset")) {
            records.push_back(name);
        }
    }
    if (records.size() > 8) records.resize(8);
    platform::World world;
    int made = 0;
    for (const auto& name : records) {
        auto bytes = archive->Read(name, &error);
        if (!bytes) continue;
        corvane::skins::BaseSkinModel record;
        if (!record.Read(*archive, name, *bytes, error)) continue;
        try {
            const std::string templateName = "skins/" + std::to_string(made++);
            world.scenes().RegisterTemplate(templateName, record.skinTemplate);
            world.scenes().Instantiate(templateName);
        } catch (const std::exception&) {
        }
    }
    world.Tick(1.0f / 60.0f);
    return 0;
}
