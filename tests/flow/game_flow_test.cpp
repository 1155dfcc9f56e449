// The real game booted headless into a World: real scenes, a real store in a temp folder,
// buttons pressed through pointer events at their screen positions, the course walked by touch.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "flow/booted_game.h"
#include "game/autoplay/autoplayer.h"
#include "game/flow/game_boot.h"
#include "game/flow/game_controller.h"
#include "game/flow/loading_screen_controller.h"
#include "game/levels/level_controller.h"
#include "game/levels/level_intro_controller.h"
#include "game/player/player_controller.h"
#include "game/props/hazard_warnings.h"
#include "game/props/moving_object.h"
#include "game/sound/sound_controller.h"
#include "game/ui/screens.h"
#include "library/camera/abstract_follow_camera_controller.h"
#include "library/camera/camera_model.h"
#include "library/levelmanagement/level_management_settings.h"
#include "library/levelmanagement/level_signals.h"
#include "library/statemachine/state_machine_controller.h"
#include "platform/audio/sound_bank.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/store/preference_store.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace {

using stumbrix::FlowScreen;

// Tests seed the preference file first, boot the game on it, and afterwards read the same file
// through a handle of their own. Reported level ends gather in finished_, in the order they
// arrive.
class GameFlowTest : public stumbrix::testing::GameOnDisk {
protected:
    // A returning player: the first launch is over, so the main screen comes first.
    void MarkFirstLaunchDone() {
        // Call this before Boot, so that the game starts from the seeded file.
        platform::PreferenceStore store(folder_ / "prefs.sqlite3");
        store.SetInt("IsFirstLaunch", 0);
        ASSERT_TRUE(store.Save());
    }
    // Past the tutorials, where the gameplay screen offers retry and home.
    void StartAtThirdLevel() {
        // The index counts from 0 and the progression from 1, so the third level is 2 and 3. The
        // first launch flag is left alone: without MarkFirstLaunchDone the game goes straight into
        // this level and skips the main screen.
        platform::PreferenceStore store(folder_ / "prefs.sqlite3");
        store.SetInt("Level Index", 2);
        store.SetInt("Level Progression", 3);
        ASSERT_TRUE(store.Save());
    }

    // A test may pass in a world whose systems it has already set up, such as a silent audio
    // backend.
    void Boot(std::unique_ptr<platform::World> world = nullptr) {
        // A fatal failure inside Launch would otherwise return only from Launch. The wrapper also
        // leaves Boot, before session_ is used.
        ASSERT_NO_FATAL_FAILURE(Launch(std::move(world)));
        session_->SetLevelFinishedCallback(
            [this](const stumbrix::LevelFinishedInfo& info) { finished_.push_back(info); });
    }

    bool WaitForButton(const std::string& role, double seconds = 10) {
        platform::ScreenRect rect;
        return RunUntil([&] { return session_->FindButtonRect(role, rect); }, seconds);
    }

    // Null while there is no controller or no current level. The waiting conditions call this
    // during loading, so they have to allow for null.
    stumbrix::LevelController* Level() const {
        auto* controller = session_->Controller();
        return controller ? controller->CurrentLevel() : nullptr;
    }
    bool LevelPlaying() const { return session_->IsLevelPlaying(); }

    std::vector<stumbrix::LevelFinishedInfo> finished_;
};

TEST_F(GameFlowTest, FirstLaunchStartsTheFirstLevelWithoutTheMainScreen) {
    Boot();
    bool sawMain = false;
    bool playing = RunUntil(
        [&] {
            // Accumulated with |= so that even a brief showing of the main screen is remembered
            // after the wait ends.
            sawMain |= session_->CurrentScreen() == FlowScreen::Main;
            return LevelPlaying();
        },
        20);
    EXPECT_TRUE(playing);
    EXPECT_FALSE(sawMain);
    EXPECT_EQ(session_->CurrentScreen(), FlowScreen::Gameplay);
    EXPECT_EQ(session_->CurrentLevelName(), "Tutorial Tap");
    // Quit comes before the file is opened, so that changes still waiting to be stored are in it.
    // The fallback of 1 makes a key that was never written fail the check.
    world_->Quit();
    platform::PreferenceStore store(folder_ / "prefs.sqlite3");
    EXPECT_EQ(store.GetInt("IsFirstLaunch", 1), 0);
}

TEST_F(GameFlowTest, TheCameraRigShakesWithTheAuthoredPresets) {
    Boot();
    ASSERT_TRUE(RunUntil([&] { return session_->GameContainer() != nullptr; }, 10));
    auto* settings = session_->GameContainer()->TryResolve<corvane::camera::CameraSettings>();
    ASSERT_NE(settings, nullptr) << "no camera settings in the game container";
    auto authored = corvane::camera::CameraInstaller::FromContentFile(
        corvane::camera::CameraInstaller::kDefaultSettingsPath, STX_SOURCE_DIR "/content");
    // The loop runs over the authored presets, and at() throws for one the game lacks, so a
    // missing preset fails the test as surely as a wrong value.
    for (auto& [preset, shake] : authored.settings.shakes) {
        EXPECT_FLOAT_EQ(settings->shakes.at(preset).Strength, shake.Strength);
        EXPECT_FLOAT_EQ(settings->shakes.at(preset).Duration, shake.Duration);
    }
}

TEST_F(GameFlowTest, AWonLevelGoesThroughTheWinScreenToTheNextLevelWithItsIntro) {
    // The backend has to be in place before the boot, so the world is built here and then handed
    // over. The raw pointer is taken before the move and stays usable while the sound bank keeps
    // that backend.
    world_ = std::make_unique<platform::World>();
    auto silent = std::make_unique<platform::NullAudioBackend>();
    auto* speaker = silent.get();
    world_->GetSystem<platform::SoundBank>().SetBackend(std::move(silent));
    auto preset = std::move(world_);
    Boot(std::move(preset));
    Walk();
    ASSERT_TRUE(RunUntil([&] { return session_->CurrentScreen() == FlowScreen::Win; }, 60));
    ASSERT_EQ(finished_.size(), 1u);
    EXPECT_TRUE(finished_[0].success);
    EXPECT_EQ(finished_[0].levelName, "Tutorial Tap");
    EXPECT_GT(finished_[0].steps, 5);
    // Every landed step was heard, and the finish was celebrated.
    EXPECT_GE(speaker->PlayCount(), finished_[0].steps);
    const auto& played = stumbrix::SoundController::Find()->Played();
    EXPECT_NE(std::find(played.begin(), played.end(), "FinishCelebration"), played.end());
    // The camera has come round to the character's face for its victory pose.
    auto* camera = dynamic_cast<corvane::camera::AbstractFollowCameraController*>(
        session_->GameContainer()->TryResolve<corvane::camera::AbstractCameraController>());
    ASSERT_NE(camera, nullptr);
    // A positive z offset puts the camera in front of the character; the follow view during play
    // is behind it.
    EXPECT_GT(camera->CameraModel().offset.z, 0) << "the camera stays behind the character";
    // The walker is dropped first, so its touches do not mix with the button press or act on the
    // next level.
    walker_.reset();
    Press("Next");
    ASSERT_TRUE(RunUntil([&] { return session_->CurrentLevelName() == "Tutorial Hold"; }, 20));
    // The intro of the new level is due, the full one: the level was not loaded for the menu.
    auto* intro = Level()->GetLevelIntroController();
    ASSERT_NE(intro, nullptr);
    EXPECT_TRUE(intro->ShowLevelIntro());
    EXPECT_EQ(intro->IntroType(), stumbrix::LevelIntroTypes::Default);
    EXPECT_TRUE(RunUntil([&] { return LevelPlaying(); }, 20));
    EXPECT_EQ(session_->CurrentScreen(), FlowScreen::Gameplay);
}

// Everything a win changes joins one commit at the end of its frame, and the win is reported
// only once that commit is on disk.
TEST_F(GameFlowTest, AWonLevelIsCommittedOnceAndOnlyThenReported) {
    Boot();
    Walk();
    // The count before the first watched frame is the baseline. If the counter then reads 5, 5, 6
    // from a baseline of 5, the differences are 0, 0, 1 and the maximum is 1. Expecting exactly 1
    // demands that something was committed and that no frame committed twice.
    int64_t mostInAFrame = 0, commits = platform::PreferenceStore::Default().Commits();
    eachFrame_ = [&] {
        const int64_t now = platform::PreferenceStore::Default().Commits();
        mostInAFrame = std::max(mostInAFrame, now - commits);
        commits = now;
    };
    std::optional<std::pair<int, int>> storedAtReport;
    ASSERT_TRUE(RunUntil(
        [&] {
            // Only the first look after the report counts. Reading again on later frames could
            // pick up a commit made after the report and hide a report sent too early. A separate
            // handle is opened so that the values come from the file and not from the game's own
            // store object.
            if (!finished_.empty() && !storedAtReport) {
                platform::PreferenceStore onDisk(folder_ / "prefs.sqlite3");
                storedAtReport = {onDisk.GetInt("Level Index", -1),
                                  onDisk.GetInt("Level Progression", -1)};
            }
            return session_->CurrentScreen() == FlowScreen::Win;
        },
        60));
    // The hook refers to locals of this test, so it is removed as soon as the count is complete.
    eachFrame_ = nullptr;
    ASSERT_EQ(finished_.size(), 1u);
    ASSERT_TRUE(storedAtReport);
    // Winning the first level moves the index from 0 to 1 and the progression from 1 to 2.
    EXPECT_EQ(*storedAtReport, std::make_pair(1, 2));
    EXPECT_EQ(mostInAFrame, 1) << "commits of one frame were not gathered into one";
}

TEST_F(GameFlowTest, AWinReachedButNotYetStoredIsStoredAndReportedOnQuit) {
    Boot();
    Walk();
    bool wasPlaying = false;
    // The finish is crossed: the level stops playing while the tutorial overlay still hides.
    ASSERT_TRUE(RunUntil(
        [&] {
            bool playing = LevelPlaying();
            // Uses wasPlaying from the earlier polls, before it is updated below. For playing
            // values of false, true, false only the third poll counts as the crossing; without the
            // memory the loading phase before the level starts would match at once.
            bool crossed = wasPlaying && !playing;
            wasPlaying |= playing;
            return crossed;
        },
        60));
    {
        platform::PreferenceStore onDisk(folder_ / "prefs.sqlite3");
        // Guards the premise of the test: if the win were already on disk, quitting would prove
        // nothing. The fallback of 1 covers a progression that has not been written yet.
        ASSERT_EQ(onDisk.GetInt("Level Progression", 1), 1) << "stored too early to test this";
    }
    ASSERT_TRUE(finished_.empty());
    // Quit stores the win and the call after it delivers the report. The order follows the rule
    // that a win is reported only once it is stored.
    world_->Quit();
    session_->ReportStoredFinishes();
    ASSERT_EQ(finished_.size(), 1u);
    EXPECT_TRUE(finished_[0].success);
    platform::PreferenceStore onDisk(folder_ / "prefs.sqlite3");
    EXPECT_EQ(onDisk.GetInt("Level Progression", -1), 2);
    EXPECT_EQ(onDisk.GetInt("Level Index", -1), 1);
}

TEST_F(GameFlowTest, ALostLevelReloadsWithoutItsIntroAndWithoutTheMainScreen) {
    StartAtThirdLevel();
    Boot();
    ASSERT_TRUE(RunUntil([&] { return LevelPlaying(); }, 20));
    // Kept only to tell the reloaded level from this one by address; it is not dereferenced after
    // the retry.
    auto* first = Level();
    Press("Retry");
    bool sawMain = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            sawMain |= session_->CurrentScreen() == FlowScreen::Main;
            return Level() != first && LevelPlaying();
        },
        20));
    EXPECT_FALSE(sawMain);
    EXPECT_EQ(session_->CurrentLevelName(), "Gap And Ramp");
    EXPECT_FALSE(Level()->GetLevelIntroController()->ShowLevelIntro());
    // Giving up through Retry counts as a lost level and is reported as one, unlike leaving
    // through Home.
    ASSERT_EQ(finished_.size(), 1u);
    EXPECT_FALSE(finished_[0].success);
    world_->Quit();
    platform::PreferenceStore store(folder_ / "prefs.sqlite3");
    // The lost try is counted while the progression stays at the seeded 3.
    EXPECT_EQ(store.GetInt("CurrentLevelTries", 0), 1);
    EXPECT_EQ(store.GetInt("Level Progression", 0), 3);
}

// A fall is named on a card over the course; a touch on it retries at once instead of waiting
// out the stagger. The objective, read by then, has faded.
TEST_F(GameFlowTest, AFallShowsTheFailureCardAndATouchOnItRetriesAtOnce) {
    StartAtThirdLevel();
    Boot();
    ASSERT_TRUE(RunUntil([&] { return LevelPlaying(); }, 20));
    auto* gameplay = session_->GameContainer()->TryResolve<stumbrix::GameplayScreenController>();
    ASSERT_NE(gameplay, nullptr);
    platform::GameObject& objective = gameplay->objectiveScreenElement->gameObject();
    EXPECT_TRUE(objective.ActiveInHierarchy());
    // The limit follows the controller's own reading time, plus a second for the fade.
    EXPECT_TRUE(RunUntil([&] { return !objective.ActiveInHierarchy(); },
                         gameplay->objectiveReadSeconds + 1))
        << "the objective stays over the course";
    EXPECT_FALSE(gameplay->IsFailureCardShown());

    auto* first = Level();
    // The fall is caused directly, so the test does not depend on walking the character off the
    // course.
    first->GetPlayerController()->TryDie();
    auto& ui = world_->GetSystem<platform::UiSystem>();
    auto& input = world_->GetSystem<platform::Input>();
    platform::Vec2 centre = input.ScreenSize() * 0.5f;
    platform::GameObject* card = &gameplay->failureCardElement->gameObject();
    // Waits until the card is what a touch at the centre would hit, not merely until it is shown.
    // A touch sent earlier could land on something else and the retry would then have to wait out
    // the stagger.
    ASSERT_TRUE(RunUntil([&] { return ui.Raycast(centre).object == card; }, 1))
        << "no card after the fall: shown " << gameplay->IsFailureCardShown() << " hit "
        << (ui.Raycast(centre).object ? ui.Raycast(centre).object->Name() : "nothing") << " active "
        << card->ActiveInHierarchy();
    // Measured in world time, and the span includes the reload up to the moment the new level is
    // playing.
    double touched = world_->time().time;
    input.FingerDown(0, centre);
    // Press and release fall in separate frames, as with a real finger.
    Frame();
    input.FingerUp(0, centre);
    Frame();
    ASSERT_TRUE(RunUntil([&] { return Level() != first && LevelPlaying(); }, 20));
    EXPECT_LT(world_->time().time - touched, 1.5) << "the retry waited";
    EXPECT_FALSE(gameplay->IsFailureCardShown()) << "the card outlived its level";
    ASSERT_EQ(finished_.size(), 1u);
    EXPECT_FALSE(finished_[0].success);
}

TEST_F(GameFlowTest, RetryDuringTheIntroDoesNothing) {
    MarkFirstLaunchDone();
    Boot();
    ASSERT_TRUE(RunUntil([&] { return session_->CurrentScreen() == FlowScreen::Main; }, 20));
    Press("Play");
    // Catches the intro: the level exists and its screen is up, but play has not begun.
    ASSERT_TRUE(RunUntil(
        [&] {
            return Level() && !LevelPlaying() && session_->CurrentScreen() == FlowScreen::Gameplay;
        },
        5));
    auto* level = Level();
    ASSERT_FALSE(LevelPlaying());  // still in the intro
    // Fired as a signal, which reaches the game whether or not a retry button is on screen.
    session_->GameContainer()->Signals().TryFire(corvane::RetryLevelSignal{});
    ASSERT_TRUE(RunUntil([&] { return LevelPlaying(); }, 20));
    // The same address means that nothing was reloaded, and the empty list below that no loss was
    // reported.
    EXPECT_EQ(Level(), level);
    EXPECT_TRUE(finished_.empty());
}

TEST_F(GameFlowTest, HomeReturnsToTheMainScreen) {
    MarkFirstLaunchDone();
    // Both seeds are needed: the first launch must be over for the main screen to come first, and
    // the level must be past the tutorials for Home to be offered.
    StartAtThirdLevel();
    Boot();
    Press("Play");
    ASSERT_TRUE(RunUntil([&] { return LevelPlaying(); }, 20));
    Press("Home");
    ASSERT_TRUE(RunUntil([&] { return session_->CurrentScreen() == FlowScreen::Main; }, 20));
    EXPECT_FALSE(LevelPlaying());
    EXPECT_TRUE(finished_.empty());
    // And play again from there.
    Press("Play");
    EXPECT_TRUE(RunUntil([&] { return LevelPlaying(); }, 20));
}

TEST_F(GameFlowTest, TheSettingsScreenSwitchesSoundAndVibrationAndTheyAreStored) {
    MarkFirstLaunchDone();
    Boot();
    Press("Settings");
    ASSERT_TRUE(RunUntil([&] { return session_->CurrentScreen() == FlowScreen::Settings; }, 10));
    // A click as a finger makes it, once the control is up and nothing covers it.
    auto click = [&](const char* name) {
        platform::GameObject* go = nullptr;
        platform::Vec2 centre;
        ASSERT_TRUE(RunUntil(
            [&] {
                // Looked up again on each poll, because the control may not exist until the screen
                // is up and its rectangle may still be moving.
                go = world_->Find(name);
                if (!go) return false;
                platform::ScreenRect r =
                    go->GetComponent<platform::RectTransform>()->ScreenRectangle();
                centre = {r.x + r.width / 2, r.y + r.height / 2};
                // The topmost object at the centre must be the control itself; while an overlay
                // covers it, the wait goes on.
                return world_->GetSystem<platform::UiSystem>().Raycast(centre).object == go;
            },
            5))
            << name << " never came up uncovered";
        auto& input = world_->GetSystem<platform::Input>();
        input.FingerDown(0, centre);
        Frame();
        input.FingerUp(0, centre);
        Frame();
    };
    click("Sound");
    click("Vibration");
    world_->Quit();
    platform::PreferenceStore store(folder_ / "prefs.sqlite3");
    // One click flips each switch: sound goes from on to off, while vibration, off on a fresh
    // install, goes to on. The fallback of -1 tells a key that was never stored from a stored 0.
    EXPECT_EQ(store.GetInt("IsSoundEnabled", -1), 0);
    EXPECT_EQ(store.GetInt("IsHapticEnabled", -1), 1);
}

// The x of every sliding block of the level, in scene order.
std::vector<float> BlockXs(stumbrix::LevelController* level) {
    std::vector<float> xs;
    for (auto* m : level->world().FindObjectsOfType<stumbrix::MovingObject>(true))
        if (m->gameObject().GetScene() == level->gameObject().GetScene())
            xs.push_back(m->transform().Position().x);
    return xs;
}

// The sliding blocks keep the same rhythm against the player's first step whether the level
// starts from its intro or again after a retry, so a hold meets them the same way.
TEST_F(GameFlowTest, PropsKeepTheirRhythmFromTheFirstStepOnAFirstTryAndARetry) {
    {
        platform::PreferenceStore store(folder_ / "prefs.sqlite3");
        store.SetInt("Level Index", 8);
        store.SetInt("Level Progression", 9);
        store.SetInt("IsFirstLaunch", 0);
        ASSERT_TRUE(store.Save());
    }
    Boot();
    Walk();
    std::vector<std::vector<float>> tries;
    stumbrix::LevelController* previous = nullptr;
    for (int attempt = 0; attempt < 2; ++attempt) {
        ASSERT_TRUE(RunUntil([&] { return Level() && Level() != previous && LevelPlaying(); }, 30));
        stumbrix::LevelController* level = previous = Level();
        ASSERT_EQ(level->LevelName, "Moving Blocks");
        if (attempt == 0) {
            EXPECT_TRUE(level->GetLevelIntroController()->ShowLevelIntro());
        }
        auto* player = level->GetPlayerController();
        ASSERT_TRUE(RunUntil([&] { return player->RightMachine()->CurrentState() != nullptr; }, 1))
            << "the held touch starts a step at once";
        std::vector<float> samples;
        for (int second = 0; second < 6; ++second) {
            for (int i = 0; i < 60; ++i) Frame();
            for (float x : BlockXs(level)) samples.push_back(x);
        }
        ASSERT_FALSE(samples.empty());
        tries.push_back(samples);
        session_->GameContainer()->Signals().TryFire(corvane::RetryLevelSignal{});
    }
    ASSERT_EQ(tries[0].size(), tries[1].size());
    for (size_t i = 0; i < tries[0].size(); ++i) EXPECT_NEAR(tries[0][i], tries[1][i], 1e-3f) << i;
    // And a blind hold after the retry meets the third block, as the level is laid out for a
    // blind hold from the intro to do: a player must wait for it.
    ASSERT_TRUE(RunUntil([&] { return Level() != previous && LevelPlaying(); }, 30));
    size_t before = finished_.size();
    ASSERT_TRUE(RunUntil([&] { return finished_.size() > before; }, 60));
    EXPECT_FALSE(finished_.back().success);
}
}  // namespace

// New players press at once and keep the finger down: a press made while the level's intro still
// blocks the screen walks the character as soon as control arrives. A press held on a button
// stays that button's.
TEST_F(GameFlowTest, AFingerHeldFromTheIntroWalksOnceControlArrives) {
    struct Case {
        const char* name;
        bool returning;      // the main screen comes first and Play is pressed
        double pressAfter;   // seconds after the level is loaded (or Play pressed)
        const char* button;  // a button the finger goes down on, or none
        bool walks;
    };
    const Case cases[] = {
        {"first launch, at once", false, 0.1, nullptr, true},
        {"after Play, at once", true, 0.05, nullptr, true},
        {"after Play, late in the intro", true, 1.6, nullptr, true},
        {"held on Retry", true, 0.3, "Retry", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.returning) MarkFirstLaunchDone();
        StartAtThirdLevel();
        ASSERT_NO_FATAL_FAILURE(Boot());
        if (c.returning) Press("Play");
        ASSERT_TRUE(RunUntil([&] { return Level() != nullptr; }, 20));
        Run(c.pressAfter);
        ASSERT_FALSE(LevelPlaying()) << "the intro was over before the press";
        auto& input = world_->GetSystem<platform::Input>();
        platform::Vec2 at = input.ScreenSize() * 0.5f;
        platform::ScreenRect rect;
        if (c.button) {
            ASSERT_TRUE(RunUntil([&] { return session_->FindButtonRect(c.button, rect); }, 5));
            at = {rect.x + rect.width / 2, rect.y + rect.height / 2};
        }
        input.FingerDown(0, at);
        ASSERT_TRUE(RunUntil([&] { return LevelPlaying(); }, 10));
        float startZ = Level()->GetPlayerController()->Hip()->Position().z;
        Run(2.5);
        float walked = Level()->GetPlayerController()->Hip()->Position().z - startZ;
        if (c.walks)
            EXPECT_GT(walked, 1.0f) << "the held finger was ignored";
        else
            EXPECT_LT(walked, 0.2f) << "a press on a button walked";
        input.FingerUp(0, at);
        Frame();
    }
}

// The intro's camera comes round the character, never into it: on every level, for the intro
// after Play and the one after Next, no body part comes within a metre of the camera nor the head
// within two, and the intro after Play, which starts on the character, keeps it in the picture.
TEST_F(GameFlowTest, TheIntroCameraKeepsClearOfTheCharacterOnEveryLevel) {
    size_t levels = 0;
    for (size_t index = 0; index == 0 || index < levels; ++index) {
        TearDown();
        SetUp();
        MarkFirstLaunchDone();
        {
            platform::PreferenceStore store(folder_ / "prefs.sqlite3");
            store.SetInt("Level Index", static_cast<int>(index));
            store.SetInt("Level Progression", static_cast<int>(index) + 1);
            ASSERT_TRUE(store.Save());
        }
        ASSERT_NO_FATAL_FAILURE(Boot());
        ASSERT_TRUE(
            RunUntil([&] { return Level() && session_->CurrentScreen() == FlowScreen::Main; }, 20));
        SCOPED_TRACE(session_->CurrentLevelName());
        levels = Resolve<corvane::LevelManagementSettings>().GetOrderedLevels().size();
        auto* intro = Level()->GetLevelIntroController();
        auto* player = Level()->GetPlayerController();
        ASSERT_TRUE(intro && player);
        auto& physics = world_->GetSystem<platform::PhysicsWorld>();
        auto* camera = platform::Camera::Main(*world_);
        for (auto type : {stumbrix::LevelIntroTypes::Short, stumbrix::LevelIntroTypes::Default}) {
            SCOPED_TRACE(type == stumbrix::LevelIntroTypes::Short ? "after Play" : "after Next");
            intro->SetShowLevelIntro(true, type);
            bool done = false;
            intro->TryPlayLevelIntro().Then([&] { done = true; }).Done();
            float nearestPart = 1e9f, nearestHead = 1e9f;
            int frames = 0, unseen = 0;
            RunUntil(
                [&] {
                    ++frames;
                    platform::Vec3 eye = camera->transform().Position();
                    for (auto* c : physics.OverlapSphere(eye, 3, 1u << platform::layers::kPlayer))
                        nearestPart = std::min(nearestPart, (c->ClosestPoint(eye) - eye).Length());
                    nearestHead =
                        std::min(nearestHead, (player->Head()->Position() - eye).Length());
                    platform::Vec3 seen = camera->WorldToViewportPoint(player->Hip()->Position());
                    unseen += seen.z <= 0 || seen.x < 0 || seen.x > 1 || seen.y < 0 || seen.y > 1;
                    return done;
                },
                5);
            EXPECT_TRUE(done);
            EXPECT_GT(frames, 20) << "no intro was played";
            EXPECT_GE(nearestPart, 1.0f);
            EXPECT_GE(nearestHead, 2.0f);
            if (type == stumbrix::LevelIntroTypes::Short) {
                EXPECT_EQ(unseen, 0) << "the character left the picture";
            }
        }
    }
    EXPECT_GE(levels, 20u);
}

// Hazards announce themselves where the player looks: the ambulance's lights run onto the road
// in the picture seconds before it reaches a character standing still, and the hand's shadow
// lies on the walkway where the palm lands, darkening as it comes down.
TEST_F(GameFlowTest, HazardsShowThemselvesBeforeTheyStrike) {
    auto boot = [&](int index) {
        TearDown();
        SetUp();
        platform::PreferenceStore store(folder_ / "prefs.sqlite3");
        store.SetInt("IsFirstLaunch", 0);
        store.SetInt("Level Index", index);
        store.SetInt("Level Progression", index + 1);
        ASSERT_TRUE(store.Save());
        ASSERT_NO_FATAL_FAILURE(Boot());
        Press("Play");
        ASSERT_TRUE(RunUntil([&] { return LevelPlaying(); }, 20));
    };
    // By name: the order changes as the levels are designed.
    auto indexOf = [](const std::string& name) {
        std::ifstream in(std::string(STX_SOURCE_DIR) + "/content/settings/level_management.json");
        auto order = nlohmann::json::parse(in, nullptr, false);
        int index = 0;
        if (order.is_object())
            for (const auto& entry : order["orderedLevels"]) {
                if (entry.value("sceneName", "") == name) return index;
                ++index;
            }
        ADD_FAILURE() << name << " is not in the level order";
        return 0;
    };
    ASSERT_NO_FATAL_FAILURE(boot(indexOf("Ambulance")));
    ASSERT_EQ(session_->CurrentLevelName(), "Ambulance");
    auto lights = world_->FindObjectsOfType<stumbrix::ApproachWarningView>();
    ASSERT_EQ(lights.size(), 1u);
    auto* player = Level()->GetPlayerController();
    auto* camera = platform::Camera::Main(*world_);
    double firstSeen = -1, struck = -1;
    RunUntil(
        [&] {
            if (firstSeen < 0 && lights[0]->WarningShown()) {
                platform::Vec3 v = camera->WorldToViewportPoint(lights[0]->WarningPosition());
                if (v.z > 0 && v.x > 0 && v.x < 1 && v.y > 0 && v.y < 1)
                    firstSeen = world_->time().time;
            }
            if (player->IsStaggerStarted()) struck = world_->time().time;
            return struck >= 0;
        },
        30);
    ASSERT_GE(struck, 0) << "standing still on the road was never struck";
    ASSERT_GE(firstSeen, 0) << "the lights never showed in the picture";
    EXPECT_GE(struck - firstSeen, 1.5) << "the warning came too late to read";

    ASSERT_NO_FATAL_FAILURE(boot(indexOf("Stomping Hand")));
    ASSERT_EQ(session_->CurrentLevelName(), "Stomping Hand");
    auto shadows = world_->FindObjectsOfType<stumbrix::DropShadowView>();
    ASSERT_EQ(shadows.size(), 1u);
    ASSERT_TRUE(shadows[0]->ShadowShown());
    float faintest = 1, darkest = 0;
    RunUntil(
        [&] {
            faintest = std::min(faintest, shadows[0]->ShadowAlpha());
            darkest = std::max(darkest, shadows[0]->ShadowAlpha());
            return false;
        },
        6);
    EXPECT_LT(faintest, 0.25f) << "the shadow does not fade while the hand is up";
    EXPECT_GT(darkest, 0.5f) << "the shadow does not darken as the palm lands";
    EXPECT_NEAR(shadows[0]->ShadowPosition().z, shadows[0]->transform().Position().z, 0.5)
        << "not where the palm lands";
}

// The loading bar glides after the progress: the game scene's load lifts the progress by a
// quarter or more in a frame, the bar follows over several.
TEST_F(GameFlowTest, TheLoadingBarAnimatesToTheProgress) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    // Up for the time a player sees it, not the tests' none.
    stumbrix::LoadingScreenController::SetMinimumSeconds(1.5f);
    float lastTarget = -1, lastFill = -1, biggestStep = 0, biggestJump = 0, fullest = 0;
    bool seen = false;
    for (int frame = 0; frame < 600; ++frame) {
        auto* loading = world_->FindObjectOfType<stumbrix::LoadingScreenController>();
        if (!loading || !loading->progressBar) {
            if (seen) break;
            Frame();
            continue;
        }
        seen = true;
        float target = loading->ShownProgress();
        float fill = loading->progressBar->GetComponent<platform::Image>()->FillAmount();
        if (lastTarget >= 0) {
            biggestStep = std::max(biggestStep, target - lastTarget);
            biggestJump = std::max(biggestJump, std::abs(fill - lastFill));
        }
        fullest = std::max(fullest, fill);
        lastTarget = target;
        lastFill = fill;
        Frame();
    }
    EXPECT_GE(biggestStep, 0.2f) << "the load never stepped the progress";
    EXPECT_GT(fullest, 0.3f) << "the bar never filled";
    EXPECT_LT(biggestJump, biggestStep / 2) << "the bar jumped with the progress";
    stumbrix::LoadingScreenController::SetMinimumSeconds(0);
}
