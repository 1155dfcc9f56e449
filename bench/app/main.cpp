// stumbrix-bench: the benchmarks that play the game, kept out of the shipped executable. Each
// prints its figures as ratios against a baseline measured in the same run.

#include <exception>
#include <iostream>
#include <string>

#include "bench/suite/game_bench.h"
#include "bench/suite/physics_bench.h"
#include "bench/suite/render_bench.h"
#include "platform/core/content_folder.h"

namespace {

constexpr const char* kUsage = R"(usage: stumbrix-bench MODE [--content-dir DIR]
  physics   a step through our layer against the same world in bare Bullet
  game      every level's first try, headless, holding the finger (judge it on one core:
            taskset -c 0)
  render    four heavy levels in play at 540x960 in a window, the frame budget on
            (xvfb-run without a display)
)";

// Help that was asked for (code 0) goes to stdout, a mistake to stderr. The code is handed back so
// that main can print and return in one statement.
int Usage(int code) {
    (code == 0 ? std::cout : std::cerr) << kUsage;
    return code;
}

}  // namespace

// Options are read before the mode is looked up, so the content folder is set before a bench
// starts, and a bad option is reported ahead of an unknown mode.
int main(int argc, char** argv) {
    if (argc < 2) return Usage(2);
    const std::string mode = argv[1];
    if (mode == "--help" || mode == "-h") return Usage(0);
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // The bound check comes before argv[++i] reads the value, so a trailing --content-dir ends
        // in the usage text.
        if (a != "--content-dir" || i + 1 >= argc) return Usage(2);
        const std::string dir = argv[++i];
        if (dir.empty() || !platform::IsContentFolder(dir)) {
            std::cerr << "stumbrix-bench: --content-dir " << dir << " holds no game content\n";
            return 2;
        }
        platform::SetContentFolder(dir);
    }
    try {
        // A bench's own result becomes the exit status, so 1 can also mean a game try that did not
        // end.
        if (mode == "physics") return bench::RunPhysicsBench(std::cout);
        if (mode == "game") return bench::RunGameBench(std::cout);
        if (mode == "render") return bench::RunRenderBench(std::cout);
    } catch (const std::exception& e) {
        std::cerr << "stumbrix-bench: " << e.what() << "\n";
        return 1;
    }
    std::cerr << "stumbrix-bench: unknown mode \"" << mode << "\"\n";
    return Usage(2);
}
