/*
 * Turns the executable's arguments into a CommandLine record and reports the first problem as
 * text, not as an exception. ParseCommandLine walks the arguments once from left to right; a
 * lambda fetches a flag's value, and ParseNumber or the parser of the feature concerned checks it.
 * An error ends the walk, leaving the options partly filled, so callers must test `error` before
 * using them. The flags only fill fields here; acting on them is left to the caller. The help text
 * is separate from the parser, so a new flag needs a change in both.
 */
#include "game/flow/command_line.h"

#include "platform/core/checked_number.h"
#include "platform/core/wall_clock.h"
#include "platform/render/frame_budget.h"

#include "game/autoplay/autoplayer.h"

#include <fmt/format.h>
#include <charconv>
#include <cmath>
#include <optional>
#include <type_traits>

namespace stumbrix {

namespace {
// Succeeds only when the whole text is a number that fits T: "12" passes, while "", " 12" and
// "12x" fail. An unsigned T refuses a minus sign too.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        // "nan" and "inf" are no numbers a run can be measured in.
        auto value = platform::ParseDecimal(text);
        // A refused value leaves `out` as it was in this branch.
        if (value && std::isfinite(*value)) out = static_cast<T>(*value);
        return value && std::isfinite(*value);
    } else {
        const char* end = text.data() + text.size();
        // For "12x" from_chars stores 12 and reports no error; only the ptr == end test turns it
        // down. Callers must therefore go by the result, not by `out`.
        auto [ptr, ec] = std::from_chars(text.data(), end, out);
        return ec == std::errc() && ptr == end;
    }
}

// One parser for the flag and the player itself.
bool ValidAutoplay(const std::string& s) {
    return AutoplayStrategy::Parse(s).has_value();
}
}  // namespace

std::string VersionLine() {
    return fmt::format("stumbrix {}", STX_VERSION);
}

// The defaults and limits quoted here (540x960, 8192 a side, 7680x4320) are plain text and must be
// kept in step with CommandLine and the kMaxWindow constants.
std::string Usage() {
    return R"(Usage: stumbrix [options]
Every option that takes a value may also be written --option=value.
  --help                 show this help and exit
  --version              show the game's version and exit
  --headless             run without a window, flat out at 1/60 s per frame
                         (standard error then shows only warnings and errors)
  --verbose              show information lines on standard error too
  --debug                the developers' tools: F1 (or three fingers) opens the options
                         panel, F9 wins the running level
  --frames N             run N frames and exit (0: until the game quits)
  --data-dir DIR         folder for saves, logs and analytics
                         (default $XDG_DATA_HOME/stumbrix, else ~/.local/share/stumbrix)
  --content-dir DIR      folder of the game's content (default: <exe dir>/content, else
                         <exe dir>/../share/stumbrix/content, else stumbrix/content in
                         $XDG_DATA_DIRS)
  --seed N               seed the game's random generator
  --window WxH           window size in pixels (default 540x960, at most 8192 a side and
                         7680x4320 in all)
  --screenshot FILE.png  render --frames N frames in a window and save the last one
  --autoplay STRATEGY    play by itself: hold, tap:SECONDS, idle or fall, pause:STEP:SECONDS
                         (hold, let go that long once STEP steps have landed) or
                         timed:A-B/C-D (down from A to B seconds after control arrives,
                         "C-" holds on), then optionally ,rv:watch or ,rv:decline for the
                         rewarded offers, ,reject to let every skin offer go instead of
                         taking it and ,wait:SECONDS on the main screen before Play
  --levels N             stop after N levels have finished
  --max-seconds S        stop after S seconds of game time
  --record FILE          write the run's touches with their frame numbers
  --replay FILE          play back touches written by --record
  --start-level N        start at the Nth level of the order (1 is the first)
  --check-content        read every scene, template and settings file, list each problem
                         with its file and place, and exit (status 1 if there is any)
  --sdk FILE             how the simulated publisher SDK behaves (JSON; see the README)
  --reminders desktop|file
                         where the reminder left on leaving goes: a desktop notification
                         (windowed default) or only reminders.json (headless default)
  --frame-budget auto|off|SCALE
                         windowed: the 3D view's resolution and lighting follow the frame
                         time (auto, the default), stay full (off), or stay at SCALE of the
                         window (0.5 to 1); the UI is always drawn at full size
  --clock UTC            start the game's clock at this date and time
                         (YYYY-MM-DDTHH:MM:SSZ), from where it runs with the game
)";
}

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    CommandLine& o = r.options;
    for (size_t i = 0; i < args.size(); ++i) {
        // "--flag=value" and "--flag value" say the same; a flag that takes no value refuses one.
        std::string a = args[i];
        std::optional<std::string> inlineValue;
        // Splits at the first '=' only: "--data-dir=a=b" gives the value "a=b". An argument
        // without leading dashes stays whole.
        if (auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = a.substr(eq + 1);
            a.resize(eq);
        }
        bool tookValue = false;
        // Takes the inline value if there is one, else the next argument, advancing `i` so that
        // the loop does not read it as a flag. That argument is taken as it stands, so the "-5" in
        // "--frames -5" reaches the range check. False means r.error is set and the caller should
        // return at once.
        auto value = [&](std::string& out) {
            tookValue = true;
            if (inlineValue) {
                out = *inlineValue;
                return true;
            }
            if (i + 1 >= args.size()) {
                r.error = fmt::format("{} needs a value", a);
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            // Only sets the field; the walk goes on, so a bad argument after --help is still an
            // error.
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--debug") {
            o.debug = true;
        } else if (a == "--frames") {
            if (!value(v)) return r;
            // A minus sign parses for a signed field, so negative counts need the second test. 0
            // is allowed.
            if (!ParseNumber(v, o.frames) || o.frames < 0)
                r.error = "--frames needs a whole number";
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return r;
            // An empty folder would put saves wherever the game happens to be started from.
            if (o.dataDir.empty()) r.error = "--data-dir needs a folder";
        } else if (a == "--content-dir") {
            if (!value(o.contentDir)) return r;
            if (o.contentDir.empty()) r.error = "--content-dir needs a folder";
        } else if (a == "--seed") {
            if (!value(v)) return r;
            // Parsed into a plain integer because the field is an optional: left unset without the
            // flag, it keeps "no seed" apart from a seed of 0.
            uint64_t seed = 0;
            if (!ParseNumber(v, seed)) r.error = "--seed needs a whole number";
            o.seed = seed;
        } else if (a == "--window") {
            if (!value(v)) return r;
            // Splits at the first 'x', so "800x600x2" fails because "600x2" is not a whole number.
            auto x = v.find('x');
            // The tests stop at the first failure, so sizes are compared only once both sides have
            // parsed. The pixel limit matters even within the side limit: 8192x8192 has 67,108,864
            // pixels, above the 33,177,600 allowed.
            if (x == std::string::npos || !ParseNumber(v.substr(0, x), o.windowWidth) ||
                !ParseNumber(v.substr(x + 1), o.windowHeight) || o.windowWidth < 64 ||
                o.windowHeight < 64)
                r.error = "--window needs WIDTHxHEIGHT, e.g. 540x960";
            else if (o.windowWidth > kMaxWindowSide || o.windowHeight > kMaxWindowSide ||
                     static_cast<long long>(o.windowWidth) * o.windowHeight > kMaxWindowPixels)
                r.error = fmt::format(
                    "--window {}x{} is too large (at most {} a side and {} pixels in all)",
                    o.windowWidth, o.windowHeight, kMaxWindowSide, kMaxWindowPixels);
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return r;
        } else if (a == "--autoplay") {
            if (!value(o.autoplay)) return r;
            // Only checks the text: the parsed strategy is dropped and the options keep the
            // string. --clock and --frame-budget work the same way.
            if (!ValidAutoplay(o.autoplay))
                r.error =
                    "--autoplay takes hold, tap:SECONDS, idle, fall, pause:STEP:SECONDS or "
                    "timed:A-B/C-D, optionally with ,rv:watch, ,rv:decline, ,reject or "
                    ",wait:SECONDS";
        } else if (a == "--levels") {
            if (!value(v)) return r;
            if (!ParseNumber(v, o.levels) || o.levels < 0)
                r.error = "--levels needs a whole number";
        } else if (a == "--max-seconds") {
            if (!value(v)) return r;
            // The field is a double, so fractions are accepted and "inf" is refused; no limit is
            // written as 0.
            if (!ParseNumber(v, o.maxSeconds) || o.maxSeconds < 0)
                r.error = "--max-seconds needs a number of seconds";
        } else if (a == "--record") {
            if (!value(o.record)) return r;
        } else if (a == "--replay") {
            if (!value(o.replay)) return r;
        } else if (a == "--start-level") {
            if (!value(v)) return r;
            // 0 is refused although it is the field's default, because there it stands for the
            // flag not being given.
            if (!ParseNumber(v, o.startLevel) || o.startLevel < 1)
                r.error = "--start-level needs a level number from 1";
        } else if (a == "--check-content") {
            o.checkContent = true;
        } else if (a == "--sdk") {
            if (!value(o.sdkConfig)) return r;
        } else if (a == "--clock") {
            if (!value(o.clock)) return r;
            if (!platform::WallClock::ParseUtc(o.clock))
                r.error = "--clock needs a UTC date and time such as 2030-06-01T12:00:00Z";
        } else if (a == "--frame-budget") {
            if (!value(o.frameBudget)) return r;
            if (!platform::FrameBudget::Parse(o.frameBudget))
                r.error = "--frame-budget takes auto, off or a scale from 0.5 to 1";
        } else if (a == "--reminders") {
            if (!value(o.reminders)) return r;
            // An empty field means the flag was absent, so an explicit "--reminders=" is refused.
            if (o.reminders != "desktop" && o.reminders != "file")
                r.error = "--reminders takes desktop or file";
        } else {
            // There are no positional arguments, so a stray word ends up here too.
            r.error = fmt::format("unknown option {}", a);
        }
        // Has to follow the chain, since only a branch that called `value` sets tookValue:
        // "--headless=1" leaves it false and is refused. An earlier error keeps its own message.
        if (r.error.empty() && inlineValue && !tookValue)
            r.error = fmt::format("{} takes no value", a);
        if (!r.error.empty()) return r;
    }
    // Tested after the loop because the two flags may come in either order.
    if (!o.record.empty() && !o.replay.empty())
        r.error = "--record and --replay exclude each other";
    return r;
}

}  // namespace stumbrix
