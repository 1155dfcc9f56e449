// The archive providers over real zip files made in the test's folder.

#include <fstream>

#include "game/skins/skin_managers.h"
#include "skins/skin_fixture.h"

namespace skins_test {
namespace {

using stumbrix::SkinRecord;

class AssetProviderTest : public SkinFixture {
protected:
    // Creates the component on first use, so a test can write its archive beforehand. Setting
    // provider_ to null makes the next call build a new one.
    TestProvider& Provider() {
        if (!provider_) provider_ = world_.CreateObject("Provider")->AddComponent<TestProvider>();
        return *provider_;
    }
    // Loads and lets the frames pass that the archive takes to open.
    void Loaded() {
        bool done = false;
        Provider().Load().Then([&] { done = true; }).Done();
        Frames(3);
        // A fatal check ends only this helper, not the test that called it.
        ASSERT_TRUE(done);
    }
    // Gives the promise one frame to settle and hands back its record, or an empty one if it never
    // resolved. The check cannot be a fatal one here, because those need a function that returns
    // void.
    SkinRecord Record(platform::Promise<SkinRecord> p) {
        SkinRecord out;
        bool done = false;
        p.Then([&](const SkinRecord& r) {
             out = r;
             done = true;
         }).Done();
        Frames(1);
        EXPECT_TRUE(done);
        return out;
    }
    TestProvider* provider_ = nullptr;
};

TEST_F(AssetProviderTest, TwoLoadsInOneFrameShareOneOpenAndALaterLoadReadsNothingAgain) {
    MakeArchive("skins_test", {"A Skin", "B Skin", "C Skin"});
    platform::Promise<> first = Provider().Load();
    // The first load is still pending, so this one must wait for the same open; a second open
    // would show up in the log count below.
    platform::Promise<> second = Provider().Load();
    EXPECT_TRUE(first.IsPending());
    Frames(3);
    EXPECT_TRUE(first.IsResolved());
    EXPECT_TRUE(second.IsResolved());
    EXPECT_EQ(LogCount("Loaded AssetBundle"), 1);
    EXPECT_EQ(Provider().Count(), 3);

    // No frame passes between the call and the check, so the promise must already be resolved when
    // it is returned.
    EXPECT_TRUE(Provider().Load().IsResolved()) << "a loaded archive resolves at once";
    EXPECT_EQ(LogCount("_Skin Order Model.asset"), 1) << "the order record is read once";
}

TEST_F(AssetProviderTest, IndexReadsLoopAndClampAtBothEnds) {
    MakeArchive("skins_test", {"A Skin", "B Skin", "C Skin"});
    Loaded();
    const int count = Provider().Count();
    // With three skins, looped reads wrap in both directions: -1 and -7 both land on 2, since -7 +
    // 9 = 2, while 3 gives 0 and 4 gives 1. Clamped reads stop at the ends: -1 gives 0 and 8 gives
    // 2.
    struct Case {
        bool looped;
        int index;
        const char* name;
    } cases[] = {
        {true, -1, "C Skin"},        {true, -7, "C Skin"},  {true, count, "A Skin"},
        {true, count + 1, "B Skin"}, {false, -1, "A Skin"}, {false, count + 5, "C Skin"},
        {false, 1, "B Skin"},
    };
    for (const Case& c : cases) {
        SkinRecord r = Record(c.looped ? Provider().LoadAssetAtIndexLooped(c.index)
                                       : Provider().LoadAssetAtIndexClamped(c.index));
        // An empty record must stop the test here, as the next line reads through it.
        ASSERT_TRUE(r) << c.index;
        EXPECT_EQ(r->name, c.name) << (c.looped ? "looped " : "clamped ") << c.index;
    }
}

TEST_F(AssetProviderTest, ARecordBringsItsTitleImagesAndCharacter) {
    MakeArchive("skins_test", {"Male_Test Skin"});
    Loaded();
    SkinRecord r = Record(Provider().LoadAssetAtIndexLooped(0));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->name, "Male_Test Skin");
    // The translation key is the record's name with its spaces turned into underscores, behind a
    // fixed prefix.
    EXPECT_EQ(corvane::skins::BaseSkinModel::TitleKey(r->name), "Skins/Male_Test_Skin");
    EXPECT_EQ(r->Title(), "Male_Test Skin title") << "no translation: the record's own title";
    EXPECT_TRUE(r->fillSprite && r->outlineSprite && r->selectionSprite);
    EXPECT_TRUE(r->skinTemplate.is_object());
}

TEST_F(AssetProviderTest, AMissingAssetResolvesEmptyAndListsWhatThereIs) {
    MakeArchive("skins_test", {"A Skin", "B Skin"});
    Loaded();
    bool resolved = false;
    // The promise resolves with an empty record, so a caller has to test the record before using
    // it; a Catch handler would not see this case.
    Provider()
        .LoadAsset("Assets/nothing.asset")
        .Then([&](const SkinRecord& r) {
            resolved = true;
            EXPECT_FALSE(r);
        })
        .Done();
    Frames(1);
    EXPECT_TRUE(resolved) << "a missing asset resolves, it does not reject";
    EXPECT_EQ(LogCount("Requested asset Assets/nothing.asset not found."), 1);
    EXPECT_GE(LogCount(std::string(kInner) + "/B Skin.asset"), 1) << "the names are listed";
}

TEST_F(AssetProviderTest, ReadingBeforeTheArchiveIsOpenFailsAtOnce) {
    MakeArchive("skins_test", {"A Skin"});
    // No Load has been called, and the failure is thrown straight from the call instead of
    // arriving through a rejected promise.
    EXPECT_THROW(Provider().LoadAssetBytes("x"), std::logic_error);
}

TEST_F(AssetProviderTest, ABrokenOrMissingArchiveRejectsOnceForTheWholeRun) {
    for (bool truncate : {true, false}) {
        SCOPED_TRACE(truncate ? "truncated zip" : "no file");
        // Clears what the previous pass left behind, since each pass ends by writing an intact
        // archive under the same name.
        fs::remove(folder_ / "skins_test");
        if (truncate) {
            MakeArchive("skins_test", {"A Skin", "B Skin"});
            // A zip keeps its directory at the end of the file, so cutting it in half leaves a
            // file that exists but cannot be opened.
            auto size = fs::file_size(folder_ / "skins_test");
            fs::resize_file(folder_ / "skins_test", size / 2);
        }
        // The second pass needs a new provider, because the old one has already failed and holds
        // on to that.
        provider_ = nullptr;
        std::string error;
        Provider()
            .Load()
            .Catch([&](const std::exception_ptr& e) { error = platform::ErrorMessage(e); })
            .Done();
        Frames(3);
        EXPECT_EQ(error, "AssetBundle skins_test was not loaded");

        // Fixing the file does not help: the run keeps its failure and opens nothing more.
        MakeArchive("skins_test", {"A Skin"});
        // The log keeps lines from earlier passes, so the check compares with a count taken before
        // the new load instead of with zero.
        int opens = LogCount("Loaded AssetBundle");
        // The archive is intact by now, and still this provider rejects.
        platform::Promise<> again = Provider().Load();
        Frames(3);
        EXPECT_TRUE(again.IsRejected());
        EXPECT_EQ(LogCount("Loaded AssetBundle"), opens);
    }
}

}  // namespace
}  // namespace skins_test
