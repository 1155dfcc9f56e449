// The stumbrix executable: parses flags, boots the game into a world and hands it to the host.

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "game/autoplay/autoplayer.h"
#include "game/autoplay/touch_recording.h"
#include "game/flow/command_line.h"
#include "game/flow/content_check.h"
#include "game/flow/game_boot.h"
#include "game/levels/game_levels.h"
#include "platform/audio/sound_bank.h"
#include "platform/core/content_folder.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/wall_clock.h"
#include "platform/core/world.h"
#include "platform/notifications/local_notifications.h"
#include "platform/sdk/sdk_config.h"
#include "platform/store/data_folder.h"
#include "platform/store/data_folder_lock.h"
#include "platform/store/preference_store.h"
#include "platform/window/app_host.h"
#include "platform/window/message_box.h"

namespace {

struct Main {};  // the sender of the executable's own log lines

constexpr const char* kFullscreenKey = "Window Fullscreen";

// A terminal's Ctrl+C or a session's SIGTERM quits as closing the window does: what was won is
// stored first.
volatile std::sig_atomic_t g_stopRequested = 0;

void RequestStop(int) {
    g_stopRequested = 1;
}

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

std::string JsonLine(const stumbrix::LevelFinishedInfo& info) {
    nlohmann::ordered_json j;
    j["event"] = "level_finished";
    j["level"] = info.levelName;
    j["progression"] = info.levelProgression;
    j["success"] = info.success;
    // Rounded so replays compare as text.
    j["seconds"] = std::round(info.seconds * 100.0) / 100.0;
    j["steps"] = info.steps;
    j["coins"] = info.coins;
    j["world"] = info.world;
    j["skin"] = info.skin;
    if (info.skipped) j["skipped"] = true;
    return j.dump();
}

// What a run's frames use; the world is destroyed after everything that holds on to it, and the
// data folder's lock last of all.
struct GameRun {
    std::shared_ptr<platform::DataFolderLock> folderLock;
    stumbrix::CommandLine cl;
    platform::World world;
    std::optional<stumbrix::TouchReplayer> replayer;
    std::unique_ptr<stumbrix::GameSession> session;
    std::unique_ptr<stumbrix::TouchRecorder> recorder;
    std::unique_ptr<stumbrix::Autoplayer> autoplayer;
    int finished = 0;
};

int Run(const stumbrix::CommandLine& cl) {
    using namespace stumbrix;
    if (cl.checkContent) {
        std::string root;
        {
            platform::World probe;  // knows where the content lives
            root = probe.scenes().ContentRoot();
        }
        platform::Log::SetStderrEnabled(false);  // each problem is listed once, below
        auto problems = CheckContent(root);
        for (const auto& p : problems) std::cout << p << "\n";
        std::cout << fmt::format("stumbrix: {} problem{} in {}", problems.size(),
                                 problems.size() == 1 ? "" : "s", root)
                  << std::endl;
        return problems.empty() ? 0 : 1;
    }

    // Without a display a window cannot open; running on silently, headless, would look like a
    // game that never starts (and spin a core for ever), so the player is told what to do.
    const bool headless = cl.headless;
    if (!headless && !platform::DisplayAvailable()) {
        platform::Log::Error(Main{},
                             "No display to open a window on (DISPLAY and WAYLAND_DISPLAY are "
                             "unset). Start it from a desktop session, or run it with --headless "
                             "to play without a window.");
        return 1;
    }
    // Before a window exists, a player without a terminal is told in a box of its own.
    auto refuse = [&](const std::string& message, int code) {
        platform::Log::Error(Main{}, message);
        if (!headless) platform::ShowErrorMessageBox("Stumbrix cannot start", message);
        return code;
    };

    if (!cl.dataDir.empty()) platform::SetDataFolder(cl.dataDir);
    std::string dataFolder = platform::DataFolder().string();
    // Before anything in the folder is written, the log included.
    auto folderLock = std::make_shared<platform::DataFolderLock>(dataFolder);
    if (!folderLock->Held()) return refuse(folderLock->Problem(), 3);
    if (cl.startLevel > 0) {
        if (!StoreStartLevel(std::filesystem::path(dataFolder) / "prefs.sqlite3", cl.startLevel)) {
            platform::Log::Error(Main{}, "Cannot store the start level in " + dataFolder);
            return 1;
        }
    }
    platform::Log::SetFile((platform::LogFolder() / "stumbrix.log").string());

    // A returning player whose saved game cannot be opened would otherwise play from the
    // start, and nothing won could be kept.
    if (auto& store = platform::PreferenceStore::Default(); !store.IsOpen())
        return refuse(fmt::format("Progress cannot be saved in {} ({}), so the game does not "
                                  "start and the file stays as it is. Make it and its folder "
                                  "writable, or free some disk space, and start again.",
                                  store.File().string(), store.OpenProblem()),
                      1);

    // Tests and servers have no sound card; the sound bank falls back to silence anyway.
    if (headless) setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Scripts read a headless run's output; the log file keeps the information lines.
    if (headless && !cl.verbose) platform::Log::SetStderrMinimumLevel(platform::LogLevel::Warning);
    if (platform::ContentFolder().empty()) return 1;  // the reason is logged
    platform::Log::Info(Main{}, "Content from " + platform::ContentFolder());

    // Everything the frames use lives as long as the loop does: a browser's outlives this call.
    auto run = std::make_shared<GameRun>();
    run->folderLock = std::move(folderLock);
    platform::World& world = run->world;
    auto& replayer = run->replayer;
    uint64_t seed = cl.seed.value_or(20261222);

    if (!cl.replay.empty()) {
        replayer.emplace(world, cl.replay);
        if (!replayer->Error().empty()) {
            platform::Log::Error(Main{}, replayer->Error());
            // A path that names no recording is a wrong flag, as a bad number would be.
            return replayer->Unreadable() ? 2 : 1;
        }
        if (!cl.seed && replayer->Seed()) seed = *replayer->Seed();
    }
    world.random().Seed(seed);
    // Headless runs are tests and servers: the sound bank keeps its books but opens no device.
    world.GetSystem<platform::SoundBank>().useAudioDevice = !headless || !cl.screenshot.empty();

    // Tests and servers must not leave real timers on the machine unless asked to.
    const bool fileReminders = headless || !platform::SystemRemindersAvailable();
    std::string reminders =
        cl.reminders.empty() ? (fileReminders ? "file" : "desktop") : cl.reminders;
    if (reminders == "desktop")
        platform::LocalNotifications::Of(world).SetScheduler(
            std::make_unique<platform::DesktopNotificationScheduler>());

    // A set clock runs on from the given moment in game time, so a headless run sees the days
    // it simulates.
    if (!cl.clock.empty())
        platform::WallClock::Of(world).Set(*platform::WallClock::ParseUtc(cl.clock));

    GameOptions options;
    options.dataFolder = dataFolder;
    options.sdk =
        cl.sdkConfig.empty() ? platform::SdkConfig{} : platform::LoadSdkConfig(cl.sdkConfig);
    auto& session = run->session;
    session = BootGame(world, options);
    if (!session) {
        platform::Log::Error(Main{}, "The game could not start");
        return 1;
    }

    auto& recorder = run->recorder;
    if (!cl.record.empty()) {
        recorder = std::make_unique<TouchRecorder>(world, cl.record, seed);
        if (!recorder->Ok()) {
            platform::Log::Error(
                Main{}, "Cannot write the recording " + cl.record + " (" + recorder->Error() + ")");
            return 1;
        }
    }
    auto& autoplayer = run->autoplayer;
    if (!cl.autoplay.empty())
        autoplayer =
            std::make_unique<Autoplayer>(world, *session, *AutoplayStrategy::Parse(cl.autoplay));

    GameRun& r = *run;
    r.cl = cl;
    session->SetLevelFinishedCallback([&r](const LevelFinishedInfo& info) {
        ++r.finished;
        std::cout << JsonLine(info) << std::endl;
        if (r.cl.levels > 0 && r.finished >= r.cl.levels) r.world.Quit();
    });

    platform::HostOptions host;
    host.headless = headless;
    host.debugPanel = cl.debug;
    // Full screen is the player's choice and stays so; the store keeps it beside the progress
    // and writes it with the next save.
    auto& prefs = platform::PreferenceStore::Default();
    host.fullscreen = prefs.GetInt(kFullscreenKey, 0) != 0;
    host.onFullscreenChanged = [&prefs](bool on) { prefs.SetInt(kFullscreenKey, on ? 1 : 0); };
    host.frames = cl.frames;
    host.width = cl.windowWidth;
    host.height = cl.windowHeight;
    host.screenshotPath = cl.screenshot;
    host.frameBudget = *platform::FrameBudget::Parse(cl.frameBudget);  // checked when parsed
    if (!cl.screenshot.empty()) host.headless = false;
    CatchStopSignals();
    platform::HostedRun hosted;
    hosted.world = &world;
    hosted.perFrame = [&r] {
        if (g_stopRequested) r.world.Quit();
        if (r.replayer) r.replayer->Step();
        if (r.autoplayer) r.autoplayer->Step();
        if (r.cl.maxSeconds > 0 && r.world.time().time >= r.cl.maxSeconds) r.world.Quit();
        // While nothing can be saved, the levels finished but held back count too: a run of N
        // levels ends after N, and fails for those it could not store.
        if (r.cl.levels > 0 && r.finished + int(r.session->UnreportedFinishes()) >= r.cl.levels &&
            !platform::PreferenceStore::SavingProblem().empty())
            r.world.Quit();
    };
    hosted.finish = [&r](int code) {
        // A run that ended by its frame count still saves, as quitting does; a level finished
        // just before is stored by the quit and reported once it is.
        r.world.Quit();
        r.session->ReportStoredFinishes();
        std::cout << fmt::format("stumbrix: {} frames, {:.1f} s of game time, {} levels finished",
                                 r.world.time().frameCount, r.world.time().time, r.finished)
                  << std::endl;
        // Nothing is reported that is not stored; a run that could not store all it did fails.
        const size_t unstored = r.session->UnreportedFinishes();
        if (unstored > 0 ||
            !platform::PreferenceStore::Committed(platform::PreferenceStore::LastWrite())) {
            std::string problem =
                platform::PreferenceStore::SavingProblem(std::chrono::milliseconds(0));
            platform::Log::Error(
                Main{}, fmt::format("Progress of this run could not be saved ({}){}.", problem,
                                    unstored == 0
                                        ? ""
                                        : fmt::format("; {} finished level{} not reported",
                                                      unstored, unstored == 1 ? " is" : "s are")));
            return 1;
        }
        // A recording that did not reach the disk whole is no recording: say so and fail.
        if (r.recorder && !r.recorder->Finish()) {
            platform::Log::Error(Main{}, "The recording " + r.cl.record +
                                             " could not be written whole (" + r.recorder->Error() +
                                             "); it cannot be replayed.");
            return 1;
        }
        return code;
    };
    hosted.owner = std::move(run);
    return platform::RunHosted(std::move(hosted), host);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = stumbrix::ParseCommandLine(args);
    if (!parsed.error.empty()) {
        std::cerr << "stumbrix: " << parsed.error << "\n\n" << stumbrix::Usage();
        return 2;
    }
    if (parsed.options.help) {
        std::cout << stumbrix::Usage();
        return 0;
    }
    if (parsed.options.version) {
        std::cout << stumbrix::VersionLine() << "\n";
        return 0;
    }
    if (const auto& dir = parsed.options.contentDir; !dir.empty()) {
        if (!platform::IsContentFolder(dir)) {
            std::cerr << "stumbrix: --content-dir " << dir
                      << " holds no game content (no settings/settings.json)\n";
            return 2;
        }
        platform::SetContentFolder(dir);
    }
    try {
        const int code = Run(parsed.options);
        return code == platform::kRunGoesOn ? 0 : code;  // a browser's page goes on
    } catch (const std::exception& e) {
        platform::Log::Error(Main{}, std::string("Fatal: ") + e.what());
        return 1;
    }
}
