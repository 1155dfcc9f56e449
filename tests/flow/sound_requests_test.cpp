// What the real game asks of the sound bank: each screen and moment of play starts its sounds,
// heard through a backend that writes down what it was asked to play, and the sound switch
// silences them.

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "flow/booted_game.h"
#include "game/flow/signals.h"
#include "game/player/player_controller.h"
#include "game/skins/skin_managers.h"
#include "game/skins/skin_selection.h"
#include "game/ui/screens.h"
#include "game/ui/views.h"
#include "library/persistence/data_model.h"
#include "library/persistence/skin_data_models.h"
#include "platform/audio/sound_bank.h"
#include "platform/store/preference_store.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"

namespace {

using stumbrix::FlowScreen;

const std::map<std::string, int> kReturning = {{"IsFirstLaunch", 0}};
// Past the tutorials, on a course with coins and the skip offer.
const std::map<std::string, int> kThirdLevel = {
    {"IsFirstLaunch", 0}, {"Level Index", 2}, {"Level Progression", 3}};

class SoundGame : public stumbrix::testing::BootedGame {
public:
    // The table's actions drive the game from outside the fixture.
    using BootedGame::Press;
    using BootedGame::Resolve;
    using BootedGame::RunUntil;
    using BootedGame::session_;
    using BootedGame::Walk;
    using BootedGame::world_;

    void BeforeBoot() override {
        platform::PreferenceStore store(folder_ / "prefs.sqlite3");
        for (const auto& [key, value] : stored_) store.SetInt(key, value);
        ASSERT_TRUE(store.Save());
        auto backend = std::make_unique<platform::RecordingAudioBackend>();
        speaker = backend.get();
        Bank().SetBackend(std::move(backend));
    }

    platform::SoundBank& Bank() { return world_->GetSystem<platform::SoundBank>(); }
    // The sounds that reached the speaker, by name, in order.
    std::vector<std::string> Heard() {
        std::vector<std::string> names;
        for (const auto& start : speaker->Starts()) names.push_back(Bank().SoundOfClip(start.clip));
        return names;
    }
    bool HasHeard(const std::string& name) {
        auto heard = Heard();
        return std::find(heard.begin(), heard.end(), name) != heard.end();
    }
    // A press on the middle of a UI object, once its screen lets a finger reach it.
    void PressObject(platform::GameObject& object) {
        auto* rt = object.GetComponent<platform::RectTransform>();
        ASSERT_NE(rt, nullptr) << object.Name();
        PressAt(rt->ScreenRectangle());
    }
    template <class T>
    T* Find() {
        return world_->FindObjectOfType<T>();
    }
    void OpenSettings() {
        Press("Settings");
        auto* settings = &Resolve<stumbrix::SettingsScreenController>();
        ASSERT_TRUE(RunUntil([&] { return settings->IsShowing() && !settings->IsAnimating(); }, 5));
    }
    void OpenSkinPanel() {
        auto* panel = Find<stumbrix::SkinSelectionController>();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(RunUntil(
            [&] {
                return Resolve<stumbrix::MainScreenController>().IsShowing() &&
                       !Resolve<stumbrix::MainScreenController>().IsAnimating();
            },
            10));
        PressObject(panel->openButton->gameObject());
        ASSERT_TRUE(RunUntil([&] { return panel->IsPanelOpen() && !panel->IsAnimating(); }, 5));
    }

    std::map<std::string, int> stored_;  // what the store holds when the game starts
    platform::RecordingAudioBackend* speaker = nullptr;
};

struct Case {
    const char* name;
    std::map<std::string, int> stored;
    std::function<void(SoundGame&)> act;
    // Heard in this order (other sounds may come between).
    std::vector<std::string> heard;
};
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class SoundRequests : public SoundGame, public ::testing::WithParamInterface<Case> {
public:
    SoundRequests() { stored_ = GetParam().stored; }
};

// `expected` appears in `heard` in order, others allowed between.
bool InOrder(const std::vector<std::string>& heard, const std::vector<std::string>& expected) {
    auto at = heard.begin();
    for (const auto& name : expected) {
        at = std::find(at, heard.end(), name);
        if (at == heard.end()) return false;
        ++at;
    }
    return true;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

TEST_P(SoundRequests, EachScreenAndMomentAsksForItsSounds) {
    const Case& c = GetParam();
    c.act(*this);
    EXPECT_TRUE(InOrder(Heard(), c.heard))
        << "expected " << Joined(c.heard) << "\n   heard " << Joined(Heard());
}

INSTANTIATE_TEST_SUITE_P(
    Game, SoundRequests,
    ::testing::Values(
        Case{"MainScreenButton",
             kReturning,
             [](SoundGame& t) { t.Press("Settings"); },
             {"UIButtonPress"}},
        Case{"SettingsToggle",
             kReturning,
             [](SoundGame& t) {
                 t.OpenSettings();
                 t.PressObject(t.Find<stumbrix::HapticToggleView>()->gameObject());
             },
             {"UIButtonPress", "UIButtonPress"}},
        Case{"LockedSkinWiggles",
             kReturning,
             [](SoundGame& t) {
                 t.OpenSkinPanel();
                 // The first locked card of the first page: on screen without scrolling.
                 stumbrix::AbstractSkinListItemView* locked = nullptr;
                 for (auto* item : t.Find<stumbrix::SkinSelectionController>()->panels[0]->Items())
                     if (!locked &&
                         item->CurrentState == stumbrix::AbstractSkinListItemView::States::Locked)
                         locked = item;
                 ASSERT_NE(locked, nullptr) << "a fresh install has locked skins";
                 t.PressObject(locked->button->gameObject());
             },
             {"UIButtonPress", "UISkinLocked"}},
        // The first level walked to its finish, its celebration, the skin progress on the win
        // screen and the world progress shown before the next level.
        Case{"WalkAndWin",
             {},
             [](SoundGame& t) {
                 t.Walk();
                 ASSERT_TRUE(t.RunUntil(
                     [&] { return t.session_->CurrentLevelName() == "Tutorial Hold"; }, 60));
                 t.RunUntil([&] { return t.HasHeard("UIWorldReveal"); }, 5);
             },
             {"FootStep", "FinishCelebration", "UICharacterPreviewFill", "UIButtonPress"}},
        // In a later world the world progress shows as the next level begins.
        Case{
            "WorldProgressBeforeTheNextLevel",
            {{"IsFirstLaunch", 0}, {"Level Index", 2}, {"Level Progression", 3}, {"WorldIndex", 1}},
            [](SoundGame& t) {
                t.Walk();
                t.RunUntil([&] { return t.HasHeard("UIWorldReveal"); }, 80);
            },
            {"FinishCelebration", "UIButtonPress", "UIWorldReveal"}},
        Case{"FallAndRetry",
             kThirdLevel,
             [](SoundGame& t) {
                 t.Walk("fall");
                 ASSERT_TRUE(t.RunUntil(
                     [&] { return t.Resolve<corvane::DataModel>().CurrentLevelTries() >= 1; }, 30));
                 t.RunUntil([&] { return t.HasHeard("UISkipLevelButtonReveal"); }, 10);
             },
             {"UIButtonPress", "UISkipLevelButtonReveal"}},
        // Struck as a vehicle strikes: the hurt cry, then the limp body hitting the ground, and the
        // card that offers the retry.
        Case{"KnockedOver",
             kThirdLevel,
             [](SoundGame& t) {
                 t.Press("Play");
                 ASSERT_TRUE(t.RunUntil([&] { return t.session_->IsLevelPlaying(); }, 20));
                 t.Find<stumbrix::PlayerController>()->TryDie();
                 t.RunUntil([&] { return t.HasHeard("CharacterFall"); }, 5);
                 // The "Oops" card's touch retries, with a click like any button.
                 auto& gameplay = t.Resolve<stumbrix::GameplayScreenController>();
                 auto* card = gameplay.failureCardElement;
                 ASSERT_TRUE(t.RunUntil(
                     [&] { return card->gameObject().ActiveInHierarchy() && !card->IsAnimating(); },
                     10));
                 t.PressObject(gameplay.failureCardButton->gameObject());
             },
             {"UIButtonPress", "CharacterHurt", "CharacterFall", "UIButtonPress"}},
        Case{"CoinsArrive",
             kThirdLevel,
             [](SoundGame& t) {
                 t.Walk();
                 t.RunUntil([&] { return t.HasHeard("CoinArrived"); }, 60);
             },
             {"UIButtonPress", "FootStep", "CoinArrived"}},
        // A won level brings the legendary offer: its chime, then its held loop.
        Case{"LegendaryOffer",
             {},
             [](SoundGame& t) {
                 auto& manager = t.Resolve<stumbrix::UltimateSkinManager>();
                 ASSERT_TRUE(t.RunUntil([&] { return manager.CanPlayRv(); }, 5));
                 // Classic half-way after its fifth presentation, the first legendary skin one
                 // counted level short.
                 auto* classic = t.Find<corvane::SkinDefaultDataModel>();
                 auto* ultimate = t.Find<corvane::SkinUltimateDataModel>();
                 classic->SetUnlockedSkinsAmount(6);
                 classic->SetUnlockSkinProgression(2);
                 t.Resolve<corvane::DataModel>().SetClassicSkinsPresented(5);
                 ultimate->SetUnlockSkinProgression(manager.Settings().unlockSkinLevelAmount[0] -
                                                    1);
                 t.session_->GameContainer()->Signals().TryFire(stumbrix::PlayerFinishSignal{true});
                 t.RunUntil([&] { return t.HasHeard("UILegendaryPresented"); }, 20);
             },
             {"FinishCelebration", "UICharacterUnlocked", "UILegendaryPresented"}},
        Case{"WorldCompleted",
             {{"IsFirstLaunch", 0}, {"WorldIndex", 0}, {"LevelsCompletedSinceNewWorld", 5}},
             [](SoundGame& t) {
                 t.Walk();
                 t.RunUntil([&] { return t.HasHeard("UICharacterUnlocked"); }, 80);
             },
             {"FinishCelebration", "UIWorldReveal", "UIWorldUnlocked", "UICharacterUnlocked"}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A returning player, sound stored off.
class SoundSwitchedOff : public SoundGame {
public:
    SoundSwitchedOff() { stored_ = {{"IsFirstLaunch", 0}, {"IsSoundEnabled", 0}}; }
};

TEST_F(SoundSwitchedOff, NothingIsHeardFromTheFirstFrame) {
    OpenSettings();
    PressObject(Find<stumbrix::HapticToggleView>()->gameObject());
    PressObject(Resolve<stumbrix::SettingsScreenController>().closeButton->gameObject());
    Press("Play");
    Walk();
    RunUntil([&] { return Resolve<corvane::DataModel>().Currency() > 15; }, 20);
    EXPECT_EQ(Heard(), std::vector<std::string>{});
}

class SoundSwitchedOn : public SoundGame {
public:
    SoundSwitchedOn() { stored_ = kReturning; }
};

// A held sound (the ultimate screen's loop) plays on past the switch; new plays are not heard.
TEST_F(SoundSwitchedOn, TheSettingsSwitchSilencesNewSoundsButNotAHeldOne) {
    OpenSettings();
    platform::SoundInstance* held = Bank().Grab("UILegendaryPresented");
    ASSERT_NE(held, nullptr);
    held->Play();
    auto* sound = Find<stumbrix::SoundToggleView>();
    ASSERT_NE(sound, nullptr);
    PressObject(sound->gameObject());
    EXPECT_FALSE(Resolve<corvane::DataModel>().IsSoundEnabled());
    size_t before = speaker->Starts().size();
    PressObject(Find<stumbrix::HapticToggleView>()->gameObject());
    EXPECT_EQ(speaker->Starts().size(), before) << Joined(Heard());
    EXPECT_TRUE(held->IsPlaying());
    // And back on: the next click is heard again.
    PressObject(sound->gameObject());
    EXPECT_TRUE(Resolve<corvane::DataModel>().IsSoundEnabled());
    PressObject(Find<stumbrix::HapticToggleView>()->gameObject());
    EXPECT_GT(speaker->Starts().size(), before);
    Bank().Release(held);
}

}  // namespace
