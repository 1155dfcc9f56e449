// The classic manager over a real archive and a real store: unlocks in catalogue order, the
// stored forms, rejection, progress and the signals.

#include "game/skins/skin_managers.h"
#include "library/persistence/data_clear_event.h"
#include "library/persistence/data_model.h"
#include "library/persistence/skin_data_models.h"
#include "platform/di/container.h"
#include "skins/skin_fixture.h"

namespace skins_test {
namespace {

using stumbrix::ActivateSkinSignal;
using stumbrix::ClassicSkinManager;
using stumbrix::SkinRecord;
using stumbrix::UnlockSkinSignal;

// Runs the manager with its real data model, container and archive, and records the names carried
// by the activate and unlock signals so tests can check both order and count.
class SkinManagerTest : public SkinFixture {
protected:
    // Order matters: the archive must exist before the manager loads, signals are declared before
    // they are subscribed to, and all bindings stand before the first Resolve. Loading is waited
    // for, so a test starts with a ready manager.
    void Build(std::vector<std::string> names, stumbrix::DefaultSkinSettings settings = {}) {
        MakeArchive("skins_test", names);
        names_ = names;
        container_ = std::make_unique<platform::di::Container>(world_);
        auto& hub = container_->Signals();
        hub.Declare<corvane::SaveDataSignal>();
        hub.Declare<corvane::ClearDataSignal>();
        hub.Declare<ActivateSkinSignal>(true);
        hub.Declare<UnlockSkinSignal>(true);
        hub.Declare<stumbrix::SkinPresentedSignal>(true);
        hub.Subscribe<ActivateSkinSignal>([this](const ActivateSkinSignal& s) {
            // An activation without a skin is recorded as an empty name instead of being
            // dereferenced.
            activated_.push_back(s.skinModel ? s.skinModel->name : "");
        });
        hub.Subscribe<UnlockSkinSignal>(
            [this](const UnlockSkinSignal& s) { unlocked_.push_back(s.skinModel->name); });
        container_->Bind<corvane::DataModel>().AsSingle();
        container_->Bind<corvane::SkinDefaultDataModel, corvane::IDefaultSkinDataModel>()
            .To<corvane::SkinDefaultDataModel>()
            .AsSingle();
        // TestProvider stands in for the provider type the manager's side asks for, which leads
        // the load to the archive made above.
        container_->Bind<corvane::skins::DefaultSkinAssetProvider>()
            .To<TestProvider>()
            .FromNewComponentOnNewObject()
            .AsSingle();
        container_->Bind<stumbrix::DefaultSkinSettings>().FromValue(settings).AsSingle();
        container_->Bind<ClassicSkinManager, stumbrix::IClassicSkinManager>()
            .To<ClassicSkinManager>()
            .FromNewComponentOnNewObject()
            .AsSingle();
        manager_ = &container_->Resolve<ClassicSkinManager>();
        model_ = &container_->Resolve<corvane::SkinDefaultDataModel>();
        Wait(manager_->Load());
    }
    void Wait(platform::Promise<> p) {
        // Promises settle as the world ticks, so up to five frames are run. One that is still
        // pending or was rejected then fails the assertion.
        for (int i = 0; i < 5 && p.IsPending(); ++i) Frames(1);
        ASSERT_TRUE(p.IsResolved());
    }
    // Gives back an empty record when the load has not delivered within one frame; callers assert
    // on it where that matters.
    SkinRecord Skin(int index) {
        SkinRecord out;
        manager_->LoadSkinAtIndex(index).Then([&](const SkinRecord& r) { out = r; }).Done();
        Frames(1);
        return out;
    }
    int Entry(const std::string& name) {
        // The default of -1 stands for no entry, which is how a locked skin looks in the store.
        return platform::PreferenceStore::Default().GetInt("skin_" + name, -1);
    }

    // As a member of the derived class it outlives TearDown, where the objects are destroyed, and
    // still goes before the fixture's world_.
    std::unique_ptr<platform::di::Container> container_;
    ClassicSkinManager* manager_ = nullptr;
    corvane::SkinDefaultDataModel* model_ = nullptr;
    std::vector<std::string> names_, activated_, unlocked_;
};

TEST_F(SkinManagerTest, AFreshFamilyReadsItsFirstAmountsAndUnlocksInOrderWithNumberedEntries) {
    // The lists hold level amounts {2, 5} and costs {10, 25}, read at the unlocked count less one.
    // One skin unlocked gives 2 and 10, two give 5 and 25, and three point past the end, where the
    // cost stays 25.
    Build({"S0", "S1", "S2", "S3"}, {{2, 5}, 1, {10, 25}});
    // The first skin counts as unlocked from the start, so the next candidate is index 1.
    EXPECT_EQ(manager_->UnlockedSkinsCount(), 1);
    EXPECT_EQ(model_->UnlockableSkinIndex(), 1);
    EXPECT_EQ(manager_->CurrentUnlockSkinLevelAmount(), 2);
    EXPECT_EQ(manager_->SkinCost(), 10);

    Wait(manager_->UnlockNextSkin(false, false));
    EXPECT_EQ(Entry("S1"), 1) << "the first skin unlocked by progression";
    EXPECT_EQ(model_->UnlockableSkinIndex(), 2);
    EXPECT_EQ(manager_->CurrentUnlockSkinLevelAmount(), 5);
    EXPECT_EQ(manager_->SkinCost(), 25);
    Wait(manager_->UnlockNextSkin(false, true));
    EXPECT_EQ(Entry("S2"), 2);
    EXPECT_EQ(model_->CurrentSkinName(), "S2") << "unlocked and worn";
    EXPECT_EQ(unlocked_, (std::vector<std::string>{"S1", "S2"}));
    // S1 is missing because its unlock passed false as the second argument, which decides whether
    // the skin is also worn.
    EXPECT_EQ(activated_, (std::vector<std::string>{"S2"}));
    EXPECT_EQ(manager_->SkinCost(), 25) << "costs past the list's end stay at its last entry";
}

TEST_F(SkinManagerTest, RejectingSkipsToTheNextLockedSkinAndWrapsToTheDefaultIndex) {
    Build({"S0", "S1", "S2", "S3"});
    // Writing the entry straight into the store unlocks S2 without moving the index, which leaves
    // S1 and S3 locked.
    platform::PreferenceStore::Default().SetInt("skin_S2", 1);
    struct Case {
        int from;
        int expected;
    } cases[] = {{1, 3}, {3, 1}, {2, 3}};
    // From 1 the scan steps over the unlocked S2 to 3. From 3 it runs off the end and starts again
    // at 1, not at 0, which is the default skin. From 2 the next one, 3, is already locked.
    for (const Case& c : cases) {
        model_->SetUnlockableSkinIndex(c.from);
        Wait(manager_->RejectNextSkin());
        EXPECT_EQ(model_->UnlockableSkinIndex(), c.expected) << "rejected " << c.from;
    }
    // The only locked skin left: the scan comes back to it.
    platform::PreferenceStore::Default().SetInt("skin_S3", 2);
    model_->SetUnlockableSkinIndex(1);
    // From 1 the scan passes 2 and 3, both unlocked now, and wraps to 1, the skin just rejected.
    Wait(manager_->RejectNextSkin());
    EXPECT_EQ(model_->UnlockableSkinIndex(), 1);
    EXPECT_EQ(Entry("S1"), -1) << "a rejected skin stays locked";
}

TEST_F(SkinManagerTest, ProgressStopsAtTheLevelAmountAndRestartsWithTheUnlock) {
    Build({"S0", "S1", "S2"}, {{3}, 1, {0}});
    // Five increments against an amount of 3: the count stops at 3, and 3 / 3 gives a progress of
    // exactly 1.
    for (int i = 0; i < 5; ++i) manager_->IncrementUnlockProgress();
    EXPECT_EQ(model_->UnlockSkinProgression(), 3);
    EXPECT_FLOAT_EQ(manager_->UnlockProgress(), 1.0f);
    Wait(manager_->UnlockNextSkin(false, false));
    EXPECT_EQ(model_->UnlockSkinProgression(), 0);
    // The middle setting is 1, the first level at which unlocking counts, so level 0 is refused.
    EXPECT_TRUE(manager_->IsSkinUnlockingEnabledForLevel(1));
    EXPECT_FALSE(manager_->IsSkinUnlockingEnabledForLevel(0));
}

TEST_F(SkinManagerTest, ActivationNeedsAnUnlockedSkinAndFiresEachTime) {
    Build({"S0", "S1", "S2"});
    // Loading a record doesn't need the skin to be unlocked.
    SkinRecord locked = Skin(2);
    ASSERT_TRUE(locked);
    EXPECT_FALSE(manager_->TryActivateSkin(locked));
    EXPECT_TRUE(activated_.empty());
    // The pair holds whether the skin is locked and its stored number, -1 for none.
    EXPECT_EQ(manager_->GetSkinLockStatus(locked), (std::pair<bool, int>{true, -1}));

    manager_->UnlockSkin(locked, true, true);
    // The number follows the order of unlocking and not the catalogue: S2 sits at index 2 but is
    // the first one unlocked here, so it gets 1.
    EXPECT_EQ(manager_->GetSkinLockStatus(locked), (std::pair<bool, int>{false, 1}));
    manager_->ActivateSkin(locked);
    // One signal came from the unlock that also wears the skin, the other from the explicit call.
    EXPECT_EQ(activated_, (std::vector<std::string>{"S2", "S2"})) << "again when already worn";
    EXPECT_TRUE(manager_->IsSkinActive(locked));

    manager_->UnlockSkin(locked, true, false);
    EXPECT_EQ(unlocked_.size(), 1u) << "unlocking an unlocked skin writes and fires nothing";
    // The default skin and S2; the repeated unlock did not raise the count.
    EXPECT_EQ(model_->UnlockedSkinsAmount(), 2);
}

TEST_F(SkinManagerTest, WithEverySkinUnlockedTheScanEndsWithoutALockedSkin) {
    Build({"S0", "S1", "S2"});
    Wait(manager_->UnlockNextSkin(false, false));
    Wait(manager_->UnlockNextSkin(false, false));
    EXPECT_EQ(manager_->GetUnlockedSkinsAmount(), (std::pair<int, int>{3, 3}));
    Wait(manager_->RejectNextSkin());  // terminates: at most SkinCount steps
    // A rejection with nothing left to offer must not rewrite the numbers already stored.
    EXPECT_EQ(Entry("S1"), 1);
    EXPECT_EQ(Entry("S2"), 2);
}

TEST_F(SkinManagerTest, TheCurrentSkinIsFoundByNameIgnoringCase) {
    Build({"Male_Police Skin", "S1"});
    model_->SetCurrentSkinName("male_police skin");
    SkinRecord current;
    manager_->GetCurrentSkin().Then([&](const SkinRecord& r) { current = r; }).Done();
    Frames(1);
    ASSERT_TRUE(current);
    // The result carries the catalogue's spelling, not the lower-case one that was stored.
    EXPECT_EQ(current->name, "Male_Police Skin");
}

TEST_F(SkinManagerTest, ACurrentNameMissingFromTheCatalogueFailsUntilFixed) {
    Build({"S0", "S1"});
    SkinRecord current;
    model_->SetCurrentSkinName("Gone Skin");
    bool failed = false;
    manager_->GetCurrentSkin().Catch([&](const std::exception_ptr&) { failed = true; }).Done();
    Frames(1);
    EXPECT_TRUE(failed);
    // Correcting the stored name has to be enough. If the rejected promise were kept, the next
    // call would fail again despite the valid name.
    model_->SetCurrentSkinName("S1");
    manager_->GetCurrentSkin().Then([&](const SkinRecord& r) { current = r; }).Done();
    Frames(1);
    ASSERT_TRUE(current) << "the failed lookup is forgotten";
    EXPECT_EQ(current->name, "S1");
}

TEST_F(SkinManagerTest, ClassicPresentationsAreCounted) {
    Build({"S0", "S1"});
    SkinRecord skin = Skin(1);
    container_->Signals().TryFire(stumbrix::SkinPresentedSignal{false, true, skin});
    container_->Signals().TryFire(stumbrix::SkinPresentedSignal{false, false, skin});
    // The two signals differ in their second flag, and both raise the count.
    EXPECT_EQ(container_->Resolve<corvane::DataModel>().ClassicSkinsPresented(), 2);
}

}  // namespace
}  // namespace skins_test
