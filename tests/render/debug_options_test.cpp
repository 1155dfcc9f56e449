/*
 * Checks the list of debug options and the panel that draws it. The registry tests add entries
 * with getters and setters and look them up again by category and name. The panel tests draw real
 * ImGui widgets through BuildFrames and judge the result by which getters ran and what was logged,
 * not by pixels.
 */
#include "platform/debug/debug_options.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <set>
#include <stdexcept>
#include <string>

#include "platform/core/log.h"

namespace {

using namespace platform;

TEST(DebugOptionsRegistry, GroupsByCategoryInOrderAndRemovesByOwner) {
    DebugOptionsRegistry reg;
    // Only the addresses of these two matter: they serve as owner keys for RemoveOwner, and their
    // values are not read.
    int owner1 = 0, owner2 = 0;
    int level = 3;
    reg.AddAction(
        "Data", "ClearAllData", [] {}, &owner1);
    reg.AddInt(
        "Levels", "LevelIndex", [&] { return level; }, [&](int v) { level = v; }, &owner1);
    reg.AddBool(
        "DataModel", "_IsSoundEnabled", [] { return true; }, [](bool) {}, &owner2);
    reg.AddString(
        "Levels", "Name", [] { return std::string("x"); }, [](const std::string&) {}, &owner2);
    // Categories come in order of first registration; sorted by name, DataModel would stand before
    // Levels.
    EXPECT_EQ(reg.Categories(), (std::vector<std::string>{"Data", "Levels", "DataModel"}));

    const DebugOption* li = reg.Find("Levels", "LevelIndex");
    ASSERT_NE(li, nullptr);
    li->setInt(7);
    EXPECT_EQ(li->getInt(), 7);

    // Registering the same entry again replaces it instead of listing it twice.
    reg.AddInt(
        "Levels", "LevelIndex", [] { return 1; }, [](int) {}, &owner1);
    // Five registrations leave four entries, because category and name together identify an
    // option.
    EXPECT_EQ(reg.Options().size(), 4u);
    // The new getter answers 1 although level still holds 7 from the setter call above, so the old
    // callbacks are gone.
    EXPECT_EQ(reg.Find("Levels", "LevelIndex")->getInt(), 1);

    // Takes out ClearAllData and LevelIndex, leaving the two entries of owner2.
    reg.RemoveOwner(&owner1);
    EXPECT_EQ(reg.Options().size(), 2u);
    EXPECT_EQ(reg.Find("Data", "ClearAllData"), nullptr);
}

TEST(DebugOptionsPanel, FailingOptionsAreLoggedNotThrown) {
    LogCapture log;
    EXPECT_NO_THROW(DebugOptionsPanel::Invoke([] { throw std::runtime_error("no level"); },
                                              "Levels/FinishLevelFail"));
    EXPECT_TRUE(log.Contains("Levels/FinishLevelFail failed: no level", LogLevel::Error));
}

// Draws the panel's widgets `frames` times in an ImGui context without a renderer.
void BuildFrames(DebugOptionsPanel& panel, int frames) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(540, 960);
    // Without a file name ImGui neither loads nor saves its window layout, so runs don't affect
    // each other.
    io.IniFilename = nullptr;
    unsigned char* pixels;
    int w, h;
    // Called for its side effect: it builds the font atlas, which NewFrame needs when no renderer
    // has done so. The pixels are not used.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    for (int frame = 0; frame < frames; ++frame) {
        io.DeltaTime = 1.0f / 60;
        ImGui::NewFrame();
        panel.BuildWidgets();
        ImGui::Render();
    }
    // Each call makes and destroys its own context, so no widget state passes from one test to the
    // next.
    ImGui::DestroyContext();
}

// The widgets build for every kind of entry, reading each value through its getter, with no
// window: an ImGui context without a renderer is enough.
TEST(DebugOptionsPanel, BuildsEveryKindAndReadsLiveValues) {
    DebugOptionsRegistry reg;
    int reads = 0;
    reg.AddBool(
        "A", "b",
        [&] {
            ++reads;
            return true;
        },
        [](bool) {});
    reg.AddInt(
        "A", "i",
        [&] {
            ++reads;
            return 2;
        },
        [](int) {});
    reg.AddFloat(
        "B", "f",
        [&] {
            ++reads;
            return 0.5f;
        },
        [](float) {});
    reg.AddString(
        "B", "s",
        [&] {
            ++reads;
            return std::string("t");
        },
        [](const std::string&) {});
    reg.AddAction("C", "go", [] {});
    // This getter throws in the middle of a draw. The panel has to log it under category and name
    // and still finish the frame.
    reg.AddInt(
        "C", "broken", []() -> int { throw std::runtime_error("gone"); }, [](int) {});

    DebugOptionsPanel panel(reg);
    panel.SetVisible(true);
    LogCapture log;
    BuildFrames(panel, 2);
    // Four counting getters times two frames; the broken one throws without counting.
    EXPECT_EQ(reads, 8) << "each value is read on every draw";
    EXPECT_TRUE(log.Contains("C/broken failed: gone", LogLevel::Error));
    EXPECT_TRUE(panel.Visible());
}

// The filter keeps options by name or by category, in any case; what it hides is not even read.
TEST(DebugOptionsPanel, TheFilterListsOnlyMatchingNamesAndCategories) {
    struct Row {
        const char* filter;
        std::set<std::string> shown;
    };
    // "data" matches both the Data and DataModel categories and so shows two options, while
    // "datamodel" narrows that to one. An empty filter hides nothing.
    const Row rows[] = {
        {"", {"ClearAllData", "_Currency", "LevelIndex"}},
        {"currency", {"_Currency"}},
        {"LEVEL", {"LevelIndex"}},
        {"datamodel", {"_Currency"}},
        {"data", {"ClearAllData", "_Currency"}},
        {"no such option", {}},
    };
    for (const Row& row : rows) {
        DebugOptionsRegistry reg;
        std::set<std::string> read;
        auto reader = [&](const char* name) {
            // The name is captured by value because the parameter is gone once reader returns; the
            // set is shared by reference so that all three getters fill it.
            return [&read, name] {
                read.insert(name);
                return 0;
            };
        };
        reg.AddInt("Data", "ClearAllData", reader("ClearAllData"), [](int) {});
        reg.AddInt("DataModel", "_Currency", reader("_Currency"), [](int) {});
        reg.AddInt("Levels", "LevelIndex", reader("LevelIndex"), [](int) {});
        DebugOptionsPanel panel(reg);
        panel.SetVisible(true);
        panel.SetFilter(row.filter);
        BuildFrames(panel, 1);
        EXPECT_EQ(read, row.shown) << "filter \"" << row.filter << "\"";
    }
}

}  // namespace
