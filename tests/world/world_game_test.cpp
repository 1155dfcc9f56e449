// Coins and worlds in the real game: pickups, the counter, the world-completed sequence and
// the stored world position.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/currency/gem_controller.h"
#include "game/flow/game_controller.h"
#include "game/levels/level_controller.h"
#include "game/player/player_controller.h"
#include "game/sound/sound_controller.h"
#include "game/ui/screens.h"
#include "game/world/world_controller.h"
#include "game/world/world_progress_view.h"
#include "game/world/world_styling_controller.h"
#include "library/currency/currency_views.h"
#include "library/persistence/data_model.h"
#include "library/views/progress_view.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "world/game_session.h"

namespace {

using stumbrix::FlowScreen;

// Searches the world anew on each call, so comparing the size of two results shows whether a coin
// has gone in between.
std::vector<stumbrix::GemController*> Coins(platform::World& world) {
    return world.FindObjectsOfType<stumbrix::GemController>();
}

TEST_F(GameSessionTest, ATouchedCoinIsKeptEvenWhenTheGameQuitsBeforeItArrives) {
    // The position has to be stored before Boot() for the game to start from it. No currency is
    // stored, so the balance begins at its default of 15 and 16 means exactly one coin.
    Store({{"IsFirstLaunch", 0}, {"Level Index", 2}, {"Level Progression", 3}});
    Boot();
    ASSERT_TRUE(RunUntil([&] { return session_->CurrentScreen() == FlowScreen::Main; }, 20));
    auto& earn = Game().Resolve<corvane::currency::ICurrencyEarnView>();
    auto& counter = Game().Resolve<corvane::currency::CurrencyView>();
    EXPECT_EQ(counter.ShowAmount(), 15) << "a fresh install has 15 coins";
    Walk();
    auto& data = Game().Resolve<corvane::DataModel>();
    ASSERT_TRUE(RunUntil([&] { return data.Currency() == 16; }, 40)) << "no coin was collected";
    // Raised at the touch; the counter waits for the flying coin.
    EXPECT_TRUE(earn.IsBusy());
    // The data model already holds 16 here while the counter still aims for 15; the two agree
    // again only after the coin lands.
    EXPECT_EQ(counter.TargetAmount(), 15);
    // Quits with the coin still in the air, so the 16 read back from the store cannot depend on
    // its arrival.
    Quit();
    EXPECT_EQ(Stored("Currency"), 16);
}

TEST_F(GameSessionTest, AFlyingCoinArrivesOnRealTimeAndTheCounterCountsIt) {
    Store({{"IsFirstLaunch", 0}, {"Level Index", 2}, {"Level Progression", 3}});
    Boot();
    Walk();
    auto& counter = Game().Resolve<corvane::currency::CurrencyView>();
    auto& data = Game().Resolve<corvane::DataModel>();
    ASSERT_TRUE(RunUntil([&] { return data.Currency() == 16; }, 60));
    auto& earn = Game().Resolve<corvane::currency::ICurrencyEarnView>();
    ASSERT_TRUE(RunUntil([&] { return !earn.IsBusy(); }, 3)) << "the coin flies on real time";
    // Compared with the live balance instead of 16, because the walk goes on and may pick up
    // further coins while the first one flies.
    EXPECT_TRUE(RunUntil([&] { return counter.ShowAmount() == data.Currency(); }, 1));
    auto* label = counter.text;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), std::to_string(data.Currency()));
}

// Walk() is not called, so the character stays at the start and the crate is the one thing sent
// through the coin. A pickup that reacted to any body would change both the number of coins and
// the balance of 15.
TEST_F(GameSessionTest, APropPassesThroughACoinWithoutCollectingIt) {
    Store({{"IsFirstLaunch", 0}, {"Level Index", 2}, {"Level Progression", 3}});
    Boot();
    ASSERT_TRUE(RunUntil([&] { return session_->CurrentScreen() == FlowScreen::Main; }, 20));
    auto coins = Coins(*world_);
    ASSERT_FALSE(coins.empty());
    platform::Vec3 at = coins.front()->transform().Position();
    // A crate dropped straight through the pickup.
    auto* crate = world_->CreateObject("Crate");
    // Starts 3 units above the coin; the later check wants it less than 1 unit above, which proves
    // that it really fell and did not hang in the air.
    crate->transform().SetPosition(at + platform::Vec3{0, 3, 0});
    crate->AddComponent<platform::BoxCollider>()->SetSize({0.4f, 0.4f, 0.4f});
    crate->AddComponent<platform::Rigidbody>();
    for (int i = 0; i < 90; ++i) Frame();
    EXPECT_LT(crate->transform().Position().y, at.y + 1.0f) << "the crate fell past the coin";
    EXPECT_EQ(Coins(*world_).size(), coins.size());
    EXPECT_EQ(Game().Resolve<corvane::DataModel>().Currency(), 15);
}

// The first level is the last of a world whose other levels are done.
TEST_F(GameSessionTest, TheLastLevelOfAWorldPlaysTheWorldCompletedSequenceStepByStep) {
    Store({{"IsFirstLaunch", 0}, {"WorldIndex", 0}, {"LevelsCompletedSinceNewWorld", 5}});
    Boot();
    Walk();
    ASSERT_TRUE(RunUntil([&] { return session_->CurrentScreen() == FlowScreen::Win; }, 60));
    walker_.reset();
    auto& win = Game().Resolve<stumbrix::WinScreenController>();
    // The win has already moved the stored position on to the next world, so the screen has to
    // keep the answer from before that step; asked now, the controller would speak of the new
    // world.
    EXPECT_TRUE(win.CachedIsLastLevel());
    auto* bar = win.worldProgressView->GetComponent<stumbrix::WorldProgressView>();
    ASSERT_NE(bar, nullptr);

    // Frame by frame: each sound in a frame of its own, in order, the bar full before the
    // fanfare, and the next button last.
    const char* order[] = {"UIWorldReveal", "UIWorldUnlocked", "UICharacterUnlocked"};
    auto count = [](const char* name) {
        const auto& played = stumbrix::SoundController::Find()->Played();
        return std::count(played.begin(), played.end(), name);
    };
    std::map<std::string, int> heardAt;
    // The played list may already hold these sounds from earlier, so a sound counts as heard only
    // once its number rises above the one noted here.
    std::map<std::string, long> before;
    for (const char* name : order) before[name] = count(name);
    // Below zero means not measured yet, which lets the predicate take the reading once, in the
    // first frame the fanfare is heard, and keep it.
    float barAtFanfare = -1;
    int frame = 0;
    // The result is not checked here: on a timeout the count of sounds heard, asserted right
    // after, tells which part of the sequence failed to come.
    RunUntil(
        [&] {
            ++frame;
            for (const char* name : order)
                if (!heardAt.count(name) && count(name) > before[name]) heardAt[name] = frame;
            if (heardAt.count("UIWorldUnlocked") && barAtFanfare < 0)
                barAtFanfare = bar->progressView->fill->Width() / bar->progressView->FullWidth();
            // Waits for the button to finish its own animation as well, so the texts and states
            // below are read from a screen at rest.
            return heardAt.size() == 3 && win.nextScreenElement->gameObject().ActiveSelf() &&
                   !win.nextScreenElement->IsAnimating();
        },
        15);
    ASSERT_EQ(heardAt.size(), 3u);
    EXPECT_LT(heardAt["UIWorldReveal"], heardAt["UIWorldUnlocked"]);
    // Two seconds are 120 frames at 60 frames a second; 110 leaves ten frames of slack.
    EXPECT_GE(heardAt["UICharacterUnlocked"] - heardAt["UIWorldUnlocked"], 110)
        << "the next world's icon bursts for two seconds between the two";
    EXPECT_NEAR(barAtFanfare, 1.0f, 0.01f);
    EXPECT_TRUE(win.worldCompletedScreenElement->gameObject().ActiveSelf());
    auto* next = win.nextButton->gameObject().GetComponentInChildren<platform::Text>(true);
    EXPECT_EQ(next->GetText(), "Next world");
    EXPECT_NE(win.worldCompletedText->GetText().find("Sunny Meadow"), std::string::npos);

    // Stored once it was won: the next world, its count from zero.
    EXPECT_EQ(Stored("WorldIndex"), 1);
    // The count returns to zero together with the step to the next world; a count left at 5 or 6
    // would carry the old world's levels into the new one.
    EXPECT_EQ(Stored("LevelsCompletedSinceNewWorld"), 0);
}

// The last level of the last world: the win screen celebrates the world and names the next,
// and the next level is in that world. It is the grave, watched from above as the character goes
// in, with no failure named for the fall.
TEST_F(GameSessionTest, TheLastWorldCompletesOntoTheFirstAndTheGraveIsWatchedGoingIn) {
    Store({{"IsFirstLaunch", 0},
           {"WorldIndex", 3},
           {"LevelsCompletedSinceNewWorld", 6},
           {"Level Index", 25},
           {"Level Progression", 26}});
    Boot();
    auto& worlds = Game().Resolve<stumbrix::WorldController>();
    // Copied before the level is won, because the same call names the following world afterwards
    // and the two titles are compared below.
    const std::string last = worlds.CurrentWorldStyle().Title();
    ASSERT_TRUE(worlds.IsLastLevelOfWorld());
    Walk();
    ASSERT_TRUE(RunUntil([&] { return session_->IsLevelPlaying(); }, 30));
    EXPECT_EQ(session_->CurrentLevelName(), "Last Rest");
    // Kept for its address too: further down, the next level is recognised by being a different
    // object from this one.
    auto* level = session_->Controller()->CurrentLevel();
    auto* player = level->GetPlayerController();
    ASSERT_TRUE(RunUntil([&] { return !session_->IsLevelPlaying(); }, 60));

    // Watched going in: from the camera the body is in view, and nothing solid stands between.
    auto* camera = platform::Camera::Main(*world_);
    auto& physics = world_->GetSystem<platform::PhysicsWorld>();
    auto* gameplay = Game().TryResolve<stumbrix::GameplayScreenController>();
    int hidden = 0, outOfView = 0, frames = 0;
    // The player's own layer is taken out of the mask; otherwise the ray to the hip would end on
    // the character's body and count as hidden in every frame.
    const uint32_t solid = platform::kDefaultRaycastLayers & ~(1u << platform::layers::kPlayer);
    RunUntil(
        [&] {
            platform::Vec3 eye = camera->transform().Position();
            platform::Vec3 body = player->Hip()->Position();
            platform::Vec3 seen = camera->WorldToViewportPoint(body);
            // The first 46 passes, with the counter at 0 to 45, are not judged.
            if (frames > 45) {  // the camera has had a moment to turn
                // Viewport positions run from 0 to 1 across the picture, so the hip must keep a
                // margin of 5% from each edge; a depth of zero or less means that it is behind the
                // camera.
                outOfView += seen.z <= 0 || seen.x < 0.05f || seen.x > 0.95f || seen.y < 0.05f ||
                             seen.y > 0.95f;
                // The ray stops at the hip, since its length is the distance from the eye, so
                // things behind the character do not count. A hit adds one to the frames in which
                // something stood in the way.
                hidden += physics.RayCast(eye, body - eye, (body - eye).Length(), solid);
                EXPECT_FALSE(gameplay && gameplay->IsFailureCardShown()) << "a win named a fall";
            }
            // Ends at the win screen or on the 151st pass, whichever comes first, so a slow change
            // of screen does not stretch the watch.
            return ++frames > 150 || session_->CurrentScreen() == FlowScreen::Win;
        },
        10);
    // Guards the two zero counts below against passing for want of frames: with at least 61
    // passes, those numbered 46 to 60 were judged, which makes fifteen or more.
    EXPECT_GT(frames, 60);
    EXPECT_EQ(outOfView, 0) << "the character left the picture";
    EXPECT_EQ(hidden, 0) << "the character went behind the walkway or the headstone";

    ASSERT_TRUE(RunUntil([&] { return session_->CurrentScreen() == FlowScreen::Win; }, 30));
    walker_.reset();
    auto& win = Game().Resolve<stumbrix::WinScreenController>();
    EXPECT_TRUE(win.CachedIsLastLevel());
    // The same call as before the win now gives another title, because the controller has moved on
    // to the world that follows.
    const std::string next = worlds.CurrentWorldStyle().Title();
    EXPECT_NE(next, last);
    EXPECT_EQ(Stored("WorldIndex"), 0) << "the world after the last is the first offered again";
    EXPECT_EQ(Stored("LevelsCompletedSinceNewWorld"), 0);
    auto* bar = win.worldProgressView->GetComponent<stumbrix::WorldProgressView>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->worldEndText->GetText(), next) << "the bar leads to the world that comes";
    ASSERT_TRUE(RunUntil(
        [&] {
            // The rectangle is needed only for the call; what matters is that the button can be
            // found, which marks the end of the sequence.
            platform::ScreenRect rect;
            return session_->FindButtonRect("Next", rect);
        },
        20));
    auto* label = win.nextButton->gameObject().GetComponentInChildren<platform::Text>(true);
    EXPECT_EQ(label->GetText(), "Next world");

    // The next level is dressed as that world, and the one after it too.
    Walk();
    ASSERT_TRUE(RunUntil(
        [&] {
            auto* now = session_->Controller()->CurrentLevel();
            // The finished level may still be the current one for a while, so both a new object
            // and a level in play are required before the styling is read.
            return now && now != level && session_->IsLevelPlaying();
        },
        30));
    auto stylings = world_->FindObjectsOfType<stumbrix::WorldStylingController>();
    // Exactly one styling controller also means that the finished level's dressing has gone and
    // cannot be mistaken for the new one.
    ASSERT_EQ(stylings.size(), 1u);
    ASSERT_FALSE(stylings.front()->Grounds().empty());
    EXPECT_EQ(stylings.front()->Grounds().front()->sharedMaterial()->color(),
              worlds.CurrentWorldStyle().groundColor);
    // Starting a level does not move the position; only a win does, so the index is still the one
    // stored after the last world.
    EXPECT_EQ(worlds.WorldIndex(), 0);
}

TEST_F(GameSessionTest, TheWorldProgressScreenShowsBeforeALevelInsideAWorld) {
    // Second world, one level done: winning the next one schedules the screen.
    Store({{"IsFirstLaunch", 0}, {"WorldIndex", 1}, {"LevelsCompletedSinceNewWorld", 0}});
    Boot();
    Walk();
    auto& worlds = Game().Resolve<stumbrix::WorldController>();
    // The count goes from 0 to 1 when the first level is won, and the screen for the next level
    // must be scheduled by then.
    ASSERT_TRUE(RunUntil([&] { return worlds.LevelsCompletedSinceNewWorld() == 1; }, 60));
    EXPECT_TRUE(session_->Controller()->ShowWorldProgressInNextLevel());
    auto* screen = Game().TryResolve<corvane::screens::ScreenController>("World Progress Screen");
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(RunUntil([&] { return screen->IsShowing(); }, 30));
    auto* view = dynamic_cast<stumbrix::WorldProgressScreenController*>(screen)->worldProgressView;
    EXPECT_NE(view->worldStartText->GetText(), view->worldEndText->GetText());
    // The bar grows from the previous to the current progress.
    float full = view->progressView->FullWidth();
    ASSERT_TRUE(RunUntil(
        [&] {
            // The progress is read anew on each pass and turned into a width, so the wait ends
            // when the fill is less than one unit from its goal.
            return std::abs(view->progressView->fill->Width() - view->CurrentProgress() * full) < 1;
        },
        5));
    // Without this an empty bar would pass the wait above, as a width of 0 matches a progress of
    // 0.
    EXPECT_GT(view->CurrentProgress(), 0.0f);
}

}  // namespace

namespace {

// What one run of the level looked like, copied out as plain values because the objects themselves
// are not kept past Quit(). The three lists run in parallel: entry i of each belongs to the same
// piece of decoration.
struct Dressing {
    std::vector<std::string> names;
    std::vector<platform::Vec3> positions;
    std::vector<platform::Quat> turns;
    platform::Color ground, sky;
};

TEST_F(GameSessionTest, ALevelIsDressedInItsWorldTheSameWayEveryTime) {
    // Plays one whole session from storing the position to quitting, so both runs start from the
    // same stored state. The lambda returns a value, which rules out the ASSERT macros; it uses
    // EXPECT and then leaves early or skips the reading by hand.
    auto dress = [this] {
        Store({{"IsFirstLaunch", 0},
               {"WorldIndex", 2},
               {"Level Index", 3},
               {"Level Progression", 4}});
        Boot();
        Dressing d;
        auto stylings = world_->FindObjectsOfType<stumbrix::WorldStylingController>();
        EXPECT_EQ(stylings.size(), 1u);
        if (stylings.empty()) return d;
        for (auto* prop : stylings.front()->Decoration()) {
            d.names.push_back(prop->Name());
            d.positions.push_back(prop->transform().Position());
            d.turns.push_back(prop->transform().Rotation());
        }
        auto grounds = stylings.front()->Grounds();
        EXPECT_FALSE(grounds.empty());
        if (!grounds.empty()) d.ground = grounds.front()->sharedMaterial()->color();
        d.sky = platform::Camera::Main(*world_)->skyTop;
        Quit();
        return d;
    };
    Dressing first = dress();
    Dressing again = dress();
    ASSERT_GT(first.names.size(), 2u) << "decoration planted beside the walkway";
    EXPECT_EQ(first.names, again.names);
    // The comparison of names does not stop the test when it fails, so the lists may differ in
    // length and the loop ends with the shorter one.
    for (size_t i = 0; i < first.positions.size() && i < again.positions.size(); ++i) {
        EXPECT_NEAR((first.positions[i] - again.positions[i]).Length(), 0, 1e-4);
        // Only the y part of the rotation is compared, the one that changes when a prop is turned
        // about the upright axis.
        EXPECT_NEAR(first.turns[i].y, again.turns[i].y, 1e-5);
    }
    // Read straight from the content record, so the colours are checked against the authored world
    // and not merely against the second run.
    auto candy = stumbrix::LoadWorldStyle(std::string(STX_SOURCE_DIR) + "/content/worlds/candy");
    EXPECT_EQ(first.ground, candy.groundColor);
    EXPECT_EQ(first.sky, candy.skyTop);
    ASSERT_EQ(first.names.front(), "Candy Canes") << "the background comes first";
    // Starts at 1 because entry 0 is the background, which need not keep the distance of 2.5 units
    // from the middle.
    for (size_t i = 1; i < first.positions.size(); ++i)
        EXPECT_GT(std::abs(first.positions[i].x), 2.5f) << "decoration keeps off the walkway";
}

}  // namespace
