// The "new skin" mark: set by a skin got without wearing it, cleared by the panel, by wearing
// that skin or after a number of finished levels; stored in the data model.

#include <gtest/gtest.h>

#include "game/flow/settings.h"
#include "game/flow/signals.h"
#include "game/skins/attention_icon.h"
#include "game/skins/classic_skin_progression_sub_screen.h"
#include "game/skins/skin_selection.h"
#include "library/levelmanagement/level_signals.h"
#include "library/persistence/data_clear_event.h"
#include "library/persistence/data_model.h"
#include "platform/di/container.h"
#include "skins/skin_fixture.h"

namespace skins_test {
namespace {

using stumbrix::ActivateSkinSignal;
using stumbrix::AttentionIconController;
using stumbrix::SkinPresentedSignal;
using stumbrix::SkinRecord;

// Builds a record with nothing but a name. The model class matters as well: a marked skin of this
// class is stored as type 0, one from Ultimate as type 1.
SkinRecord Classic(const std::string& name) {
    auto r = std::make_shared<stumbrix::ClassicSkinModel>();
    r->name = name;
    return r;
}
SkinRecord Ultimate(const std::string& name) {
    auto r = std::make_shared<stumbrix::UltimateSkinModel>();
    r->name = name;
    return r;
}

// Wires the controller to a real container, signal hub and data model, so the tests drive it by
// firing signals and read the outcome from Show, from the stored data and from the recorded
// changes.
class AttentionIconTest : public SkinFixture {
protected:
    void SetUp() override {
        SkinFixture::SetUp();
        container_ = std::make_unique<platform::di::Container>(world_);
        auto& hub = container_->Signals();
        hub.Declare<corvane::SaveDataSignal>();
        hub.Declare<corvane::ClearDataSignal>();
        hub.Declare<ActivateSkinSignal>(true);
        hub.Declare<SkinPresentedSignal>(true);
        hub.Declare<stumbrix::SkinPanelCloseSignal>(true);
        hub.Declare<corvane::LevelFinishedSignal>(true);
        stumbrix::Settings settings;
        // The mark is to go with the third finished level; the test that counts levels relies on
        // this number.
        settings.hideAttentionAfterLevelStarts = 3;
        container_->Bind<stumbrix::Settings>().FromValue(settings).AsSingle();
        container_->Bind<corvane::DataModel>().AsSingle();
        container_->Bind<AttentionIconController>().FromNewComponentOnNewObject().AsSingle();
        // The settings and the data model have to be bound before this point, because resolving
        // creates the controller.
        icon_ = &container_->Resolve<AttentionIconController>();
        data_ = &container_->Resolve<corvane::DataModel>();
        // Records each change with its new state, so tests can also prove that an action raised no
        // change.
        icon_->Change.Add([this](bool mark) { changes_.push_back(mark); });
    }
    // The skin comes first here but last in the signal, and the two flags are both plain bools, so
    // swapping them would compile without complaint.
    void Present(SkinRecord skin, bool activated, bool unlocked) {
        container_->Signals().TryFire(SkinPresentedSignal{activated, unlocked, skin});
    }
    void FinishLevel(bool won) {
        container_->Signals().TryFire(corvane::LevelFinishedSignal{nullptr, won});
    }
    std::unique_ptr<platform::di::Container> container_;
    AttentionIconController* icon_ = nullptr;
    corvane::DataModel* data_ = nullptr;
    std::vector<bool> changes_;
};

// A classic skin is marked when it was unlocked but not put on. An ultimate one is marked whenever
// it was not put on, even with unlocked false, as in the "Declined" row. A skin that was put on is
// never marked.
TEST_F(AttentionIconTest, OnlyASkinGotAndNotWornIsMarked) {
    struct Case {
        SkinRecord skin;
        bool activated, unlocked, marked;
    } cases[] = {
        {Classic("Worn At Once"), true, true, false},
        {Classic("Let Go"), false, false, false},
        {Ultimate("Declined"), false, false, true},
        {Ultimate("Watched And Worn"), true, true, false},
        {Classic("Not Now"), false, true, true},
    };
    EXPECT_EQ(icon_->LastNewSkinType(), -1) << "nothing marked yet";
    for (const Case& c : cases) {
        // Removes the mark of the previous case, which would otherwise still show in a case that
        // expects none.
        icon_->SetHasNewSkins(false);
        Present(c.skin, c.activated, c.unlocked);
        EXPECT_EQ(icon_->Show(), c.marked) << c.skin->name;
        if (c.marked) {
            EXPECT_EQ(data_->LastNewSkin(), c.skin->name);
        }
    }
    // The last marked row was a classic skin, hence 0; presenting an ultimate one then changes the
    // stored type to 1.
    EXPECT_EQ(data_->LastNewSkinType(), 0);
    Present(Ultimate("Declined"), false, false);
    EXPECT_EQ(data_->LastNewSkinType(), 1);
}

TEST_F(AttentionIconTest, WearingThatSkinOrClosingThePanelClearsTheMark) {
    Present(Ultimate("Declined"), false, false);
    container_->Signals().TryFire(ActivateSkinSignal{Classic("Another")});
    EXPECT_TRUE(icon_->Show()) << "wearing another skin keeps it";
    // This record is a new object with the same name as the presented one, so the match cannot
    // rest on the pointer.
    container_->Signals().TryFire(ActivateSkinSignal{Ultimate("Declined")});
    EXPECT_FALSE(icon_->Show());

    Present(Classic("Not Now"), false, true);
    container_->Signals().TryFire(stumbrix::SkinPanelCloseSignal{});
    EXPECT_FALSE(icon_->Show());
    // Two marks and two clears, four changes in all; wearing the other skin added none.
    EXPECT_EQ(changes_, (std::vector<bool>{true, false, true, false}));
}

TEST_F(AttentionIconTest, TheMarkLastsTheAuthoredNumberOfFinishedLevelsWonOrLost) {
    Present(Classic("Not Now"), false, true);
    FinishLevel(true);
    FinishLevel(false);
    // Marking again while marked raises nothing but restarts the count.
    Present(Classic("Newer"), false, true);
    EXPECT_EQ(changes_, (std::vector<bool>{true}));
    EXPECT_EQ(data_->LastNewSkin(), "Newer");
    FinishLevel(false);
    FinishLevel(true);
    EXPECT_TRUE(icon_->Show());
    FinishLevel(false);
    EXPECT_FALSE(icon_->Show()) << "cleared after the third level since the last mark";
    EXPECT_EQ(data_->LevelsStartedSinceAttentionIcon(), 0);
}

TEST(SkinScreens, PercentagesRoundHalvesToEvenAndRowsSnapToTheirFirstItem) {
    using stumbrix::ClassicSkinProgressionSubScreenController;
    // 0.125 and 0.375 are exact in binary, so they give true halves: 12.5 goes down to 12 and 37.5
    // up to 38, the even neighbour each time. Rounding halves up would print 13.
    struct Percent {
        float progress;
        const char* text;
    } percents[] = {{0.125f, "12% unlocked"},
                    {0.375f, "38% unlocked"},
                    {0.4f, "40% unlocked"},
                    {1.0f, "100% unlocked"},
                    {0.0f, "0% unlocked"}};
    for (const Percent& p : percents)
        EXPECT_EQ(
            ClassicSkinProgressionSubScreenController::PercentText("{0}% unlocked", p.progress),
            p.text);

    using stumbrix::AbstractSkinSelectionPanelView;
    // An offset of 250 equals 200 + 50, one full row, and lands on index 2, the first item of that
    // row. The sign of the offset makes no difference. The last argument limits the result: 3
    // still allows index 2, 2 cuts it to 1, and 0 gives -1 because there is nothing to snap to.
    EXPECT_EQ(AbstractSkinSelectionPanelView::SnapIndex(250, 200, 50, 24), 2);
    EXPECT_EQ(AbstractSkinSelectionPanelView::SnapIndex(-250, 200, 50, 24), 2);
    EXPECT_EQ(AbstractSkinSelectionPanelView::SnapIndex(250, 200, 50, 3), 2);
    EXPECT_EQ(AbstractSkinSelectionPanelView::SnapIndex(250, 200, 50, 2), 1);
    EXPECT_EQ(AbstractSkinSelectionPanelView::SnapIndex(0, 200, 50, 0), -1);
}

}  // namespace
}  // namespace skins_test
