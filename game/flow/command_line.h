#pragma once
// The executable's flags. Parsing is separate from main() so tests can check it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace stumbrix {

struct CommandLine {
    bool headless = false;
    bool verbose = false;
    bool debug = false;  // F1's options panel and F9
    int frames = 0;      // 0: run until the game quits
    std::string dataDir;
    std::string contentDir;
    std::optional<uint64_t> seed;
    int windowWidth = 540;
    int windowHeight = 960;
    std::string screenshot;
    std::string autoplay;   // "hold", "tap:SECONDS" or "idle"
    int levels = 0;         // stop after this many finished levels (0: no limit)
    double maxSeconds = 0;  // stop after this much game time (0: no limit)
    std::string record;
    std::string replay;
    std::string sdkConfig;             // the publisher SDK's behaviour file
    std::string frameBudget = "auto";  // as FrameBudget::Parse takes it
    std::string reminders;             // "desktop", "file" or empty (desktop only with a window)
    std::string clock;                 // the wall clock's start, UTC; empty: the system clock
    bool help = false;
    bool version = false;
    bool checkContent = false;
    int startLevel = 0;  // 1-based position in the level order to start at (0: as stored)
};

// Windows beyond these take gigabytes of buffers for nothing a phone-shaped game can show.
constexpr int kMaxWindowSide = 8192;
constexpr long long kMaxWindowPixels = 7680LL * 4320LL;

struct ParseResult {
    CommandLine options;
    std::string error;  // empty when the arguments were understood
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string Usage();
std::string VersionLine();  // "stumbrix 1.4.0"

}  // namespace stumbrix
