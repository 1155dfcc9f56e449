// stumbrix-level-report: plays every level of the order with a family of timings, as players
// arriving at it from the main screen would, and prints what each did: the outcome and time of
// each timing, the share of the family that wins, the character's contacts with each prop, and
// the walk over the same course with its props taken out. With --check it fails on a level
// that breaks the design rules written beside the intended curve in docs/levels.md.
//
// Each try runs in a worker process of its own (a fresh store and game), --jobs at a time.

#include <fmt/format.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/levels/game_levels.h"
#include "platform/core/content_folder.h"
#include "platform/core/log.h"
#include "tools/level_report/curve.h"
#include "tools/level_report/level_run.h"

namespace {

namespace fs = std::filesystem;
using level_report::RunResult;
using level_report::RunPlan;

// ---- the family of timings ----

constexpr double kWait = 0.5;  // seconds on the main screen before Play, for the family
// Five lingerings on the main screen before Play; the solution must win after each.
constexpr double kWaits[] = {0.5, 1.3, 2.2, 3.7, 6.1};
constexpr double kSlack = 0.15;  // the solution also wins played this much early or late
// Crossed with the three lengths below, these give 18 pause timings. With the five other blind
// ones and the solution a family has 24 runs, so one win moves the share by about 0.04.
constexpr int kPauseSteps[] = {4, 8, 12, 16, 20, 24};
constexpr double kPauseSeconds[] = {0.6, 1.2, 2.4};

struct Level {
    int number = 0;  // 1-based place in the order
    std::string name, stem, scene;
    // Counted from zero, unlike `number`; the printed tables add one.
    int world = 0;
    std::vector<std::string> props;
    // Unset when no row of the curve matches both the place and the name.
    std::optional<level_report::CurveRow> intended;
};

// What one level's family did.
struct Family {
    std::vector<std::pair<std::string, RunResult>> blind;  // hold, taps, idle, pauses
    // Unset when the recording failed to replay or never walked; `waits`, `shifted` and `presses`
    // are then empty too, and `solutionError` says why.
    std::optional<RunResult> solution;                     // after the first wait
    std::vector<std::pair<double, RunResult>> waits;       // the solution after each wait
    std::vector<std::pair<double, RunResult>> shifted;     // the solution early and late
    // Unset for a level without props, where there is nothing to take out.
    std::optional<RunResult> empty;                        // held over the course without props
    std::vector<std::pair<double, double>> presses;        // the solution's walking touches
    std::string solutionError;

    // Finds the run by the name its slot was given in main, so the two spellings must agree. The
    // pointer leads into `blind` and is good until that vector changes; null means there was no
    // such run.
    const RunResult* Held() const {
        for (const auto& [name, r] : blind)
            if (name == "hold") return &r;
        return nullptr;
    }
    const RunResult* Idle() const {
        for (const auto& [name, r] : blind)
            if (name == "idle") return &r;
        return nullptr;
    }
    int Runs() const { return static_cast<int>(blind.size()) + (solution ? 1 : 0); }
    // A run that failed or timed out has `won` false, so it stays in the count of runs and lowers
    // the share: 6 wins among 24 runs give 0.25.
    int Wins() const {
        int w = solution && solution->won ? 1 : 0;
        for (const auto& [name, r] : blind) w += r.won ? 1 : 0;
        return w;
    }
    double Share() const { return Runs() ? static_cast<double>(Wins()) / Runs() : 0; }
    // Sums over the runs that had the props in place; the empty course is left out. A prop counted
    // as 0 keeps its entry, so the printed list also shows the props nobody met.
    std::map<std::string, int> Contacts() const {
        std::map<std::string, int> total;
        auto add = [&](const RunResult& r) {
            for (const auto& [prop, n] : r.contacts) total[prop] += n;
        };
        for (const auto& [name, r] : blind) add(r);
        if (solution) add(*solution);
        for (const auto& [w, r] : waits) add(r);
        for (const auto& [s, r] : shifted) add(r);
        return total;
    }
};

std::string Timed(const std::vector<std::pair<double, double>>& presses, double shift,
                  double wait) {
    std::string s;
    for (auto [down, up] : presses) {
        double a = std::max(0.0, down + shift), b = up + shift;
        // A touch moved wholly before control has no length left and is dropped.
        if (b <= a) continue;
        if (!s.empty()) s += "/";
        s += std::isinf(b) ? fmt::format("{:.4f}-", a) : fmt::format("{:.4f}-{:.4f}", a, b);
    }
    // With no touch left the strategy is to stand still, since a "timed:" with nothing behind it
    // would name no touches.
    if (s.empty()) return fmt::format("idle,wait:{}", wait);
    return fmt::format("timed:{},wait:{}", s, wait);
}

// ---- worker processes ----

std::vector<RunResult> RunAll(const std::vector<RunPlan>& specs, int jobs) {
    std::vector<RunResult> results(specs.size());
    char pattern[] = "/tmp/stumbrix-report-results-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) {
        for (auto& r : results) r.error = "no temporary folder";
        return results;
    }
    fs::path dir(made);
    std::map<pid_t, size_t> running;
    size_t next = 0;
    // Text still in the buffer would be copied into each child by fork and could be printed again
    // from there.
    std::cout.flush();
    while (next < specs.size() || !running.empty()) {
        // Fills the free places first, then the loop waits for one child to end, so at most `jobs`
        // games run at once.
        while (static_cast<int>(running.size()) < jobs && next < specs.size()) {
            pid_t pid = fork();
            if (pid == 0) {
                std::string line = level_report::ToJson(level_report::RunLevel(specs[next]));
                // The temporary stream closes at the end of this statement, which puts the line on
                // disk before _exit; _exit itself flushes no streams.
                std::ofstream(dir / fmt::format("{}.json", next)) << line << "\n";
                // Leaves without running the parent's exit handlers and static destructors in the
                // child, and keeps the child from going on with this loop.
                _exit(0);
            }
            if (pid < 0) {
                // The plan is used up with an error rather than tried again, so the loop still
                // comes to an end when no process can be started.
                results[next++].error = "cannot start a worker";
                continue;
            }
            running[pid] = next++;
        }
        int status = 0;
        pid_t pid = wait(&status);
        if (pid < 0) break;
        auto it = running.find(pid);
        // A child that this call did not start has no plan here.
        if (it == running.end()) continue;
        size_t index = it->second;
        running.erase(it);
        std::ifstream in(dir / fmt::format("{}.json", index));
        std::string line;
        std::getline(in, line);
        // A child that died before writing leaves no file; the line is then empty and FromJson
        // turns it into an error result.
        results[index] = level_report::FromJson(line);
        // The signal says more than the "reported nothing" that a missing file gives, so it
        // replaces that error.
        if (WIFSIGNALED(status))
            results[index].error = fmt::format("the game crashed (signal {})", WTERMSIG(status));
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return results;
}

// ---- the level order ----

std::vector<Level> ReadLevels(const fs::path& content) {
    std::vector<Level> levels;
    auto order = nlohmann::json::parse(std::ifstream(content / "settings/level_management.json"));
    auto settings = nlohmann::json::parse(std::ifstream(content / "settings/settings.json"));
    // Without this list the levels all fall into world 0.
    std::vector<int> sizes = settings.value("levelsPerWorld", std::vector<int>{});
    int world = 0, inWorld = 0;
    for (const auto& entry : order.value("orderedLevels", nlohmann::json::array())) {
        Level l;
        l.number = static_cast<int>(levels.size()) + 1;
        l.scene = entry.value("scenePath", "");
        l.stem = fs::path(l.scene).stem().string();
        l.name = entry.value("sceneName", l.stem);
        // With sizes {5, 6} the sixth level finds five already in world 0, so it opens world 1 and
        // the count starts again. Levels past the last listed size share one further world.
        if (world < static_cast<int>(sizes.size()) && inWorld >= sizes[world]) ++world, inWorld = 0;
        ++inWorld;
        l.world = world;
        l.props = level_report::LevelProps((content / l.scene).string());
        levels.push_back(l);
    }
    return levels;
}

// The error comes first because a failed run also has `finished` false and would otherwise read as
// a timeout. "won " carries a space to line up with "lost".
std::string Outcome(const RunResult& r) {
    if (!r.error.empty()) return "error: " + r.error;
    if (!r.finished) return fmt::format("timeout {:5.1f}s", r.seconds);
    return fmt::format("{} {:6.2f}s", r.won ? "won " : "lost", r.seconds);
}

// ---- the table ----

void PrintLevel(const Level& l, const Family& f) {
    std::cout << fmt::format("\n== {:2} {} (world {})", l.number, l.name, l.world + 1);
    if (l.intended)
        std::cout << fmt::format("  intended: {} {:.2f}", l.intended->role, l.intended->share);
    std::cout << fmt::format("  measured share {:.2f} ({}/{})\n", f.Share(), f.Wins(), f.Runs());
    auto row = [](const std::string& name, const RunResult& r) {
        std::string contacts;
        for (const auto& [prop, n] : r.contacts)
            if (n) contacts += fmt::format(" {}:{}", prop, n);
        std::cout << fmt::format("  {:<22} {:<16} coins {} steps {:3}{}\n", name, Outcome(r),
                                 r.coins, r.steps, contacts);
    };
    for (const auto& [name, r] : f.blind) row(name, r);
    if (f.solution) row("solution", *f.solution);
    // This is the very strategy text the unshifted solution was played with, so the run can be
    // repeated from the report.
    if (!f.presses.empty())
        std::cout << "  solution's touches: " << Timed(f.presses, 0, kWait) << "\n";
    if (!f.solutionError.empty()) std::cout << "  solution: " << f.solutionError << "\n";
    for (const auto& [w, r] : f.waits) row(fmt::format("solution, wait {:.1f}s", w), r);
    for (const auto& [s, r] : f.shifted) row(fmt::format("solution {:+.2f}s", s), r);
    if (f.empty) row("empty course, hold", *f.empty);
    if (!l.props.empty()) {
        std::cout << "  contacts per prop:";
        for (const auto& [prop, n] : f.Contacts()) std::cout << fmt::format(" {}={}", prop, n);
        std::cout << "\n";
    }
}

// ---- the rules ----

struct Failure {
    // The place in the whole order, from 1, not an index into the levels chosen with --levels.
    int level;
    std::string why;
};

// The rules by name, for --rules.
constexpr const char* kRules[] = {"waits", "window", "standing", "hazards", "curve"};

// Tests the measured families against the design rules; `families[i]` must belong to `levels[i]`.
// The checks all run, and `fail` drops those whose rule was not asked for. The curve rules compare
// levels with their neighbours, so they need the whole order.
std::vector<Failure> Check(const std::vector<Level>& levels, const std::vector<Family>& families,
                           bool wholeOrder, const std::set<std::string>& rules) {
    std::vector<Failure> out;
    // `fail` reads this by reference both to filter and to prefix the message, so it has to be set
    // before each group of checks.
    std::string rule;
    auto fail = [&](const Level& l, std::string why) {
        if (rules.count(rule)) out.push_back({l.number, rule + ": " + std::move(why)});
    };
    for (size_t i = 0; i < levels.size(); ++i) {
        const Level& l = levels[i];
        const Family& f = families[i];
        rule = "waits";
        // Without a solution `waits` and `shifted` are empty, so this is the one failure such a
        // level gets from the first two rules.
        if (!f.solution) fail(l, "no solution could be played: " + f.solutionError);
        for (const auto& [w, r] : f.waits)
            if (!r.won)
                fail(l,
                     fmt::format("the solution does not win after {:.1f}s on the main screen", w));
        rule = "window";
        for (const auto& [s, r] : f.shifted)
            if (!r.won) fail(l, fmt::format("the solution played {:+.2f}s off does not win", s));
        // A level whose role is "stand" is meant to be won by standing; a level with no row on the
        // curve gets no such pardon.
        rule = "standing";
        if (const auto* idle = f.Idle();
            idle && idle->won && !(l.intended && l.intended->role == "stand"))
            fail(l, "standing still wins");
        rule = "hazards";
        auto contacts = f.Contacts();
        // One contact in one run of the family is enough. A prop missing from the map reads as 0
        // here and fails like one that was never touched.
        for (const auto& prop : l.props)
            if (contacts[prop] == 0) fail(l, "\"" + prop + "\" never touches the character");
        const auto* held = f.Held();
        // The course without props is the measure for the comparison below, so a run of it that
        // failed, or that ended with zero seconds because control never arrived, is reported by
        // itself.
        if (!l.props.empty() && f.empty && !f.empty->error.empty())
            fail(l, "the course without its props could not be played: " + f.empty->error);
        else if (!l.props.empty() && f.empty && !f.empty->finished && f.empty->seconds <= 0)
            fail(l, "the course without its props never came to play");
        // The same outcome at nearly the same time means the props changed nothing for a player
        // who just holds: wins at 12.31 s and 12.45 s fail, wins at 12.31 s and 12.60 s pass.
        if (!l.props.empty() && held && f.empty && held->won == f.empty->won &&
            held->finished == f.empty->finished && std::abs(held->seconds - f.empty->seconds) < 0.2)
            fail(l, "holding walks it as if it had no props");
    }
    if (!wholeOrder) return out;
    rule = "curve";
    // The curve: per world, the breathers and the peak where docs/levels.md puts them.
    std::map<int, std::vector<size_t>> worlds;
    // The indices go in ascending, so the members of a world stay in playing order, which the
    // last-but-one test below relies on.
    for (size_t i = 0; i < levels.size(); ++i) worlds[levels[i].world].push_back(i);
    for (const auto& [world, members] : worlds) {
        // Starts above the highest possible share, 1, so the first member replaces it.
        double lowest = 2;
        for (size_t i : members) lowest = std::min(lowest, families[i].Share());
        for (size_t i : members) {
            const Level& l = levels[i];
            if (!l.intended) {
                fail(l, "docs/levels.md gives this level no place on the curve");
                continue;
            }
            const std::string& role = l.intended->role;
            double share = families[i].Share();
            // A tie for the lowest share passes. With 6 wins of 24 the peak has 0.25 and fails if
            // another level of its world has 5 of 24, about 0.21.
            if (role == "peak" && share > lowest + 1e-9)
                fail(l, fmt::format("the peak ({:.2f}) is not the hardest of its world ({:.2f})",
                                    share, lowest));
            // The breather has to win strictly more often than a peak of its world; equal shares
            // fail. With several peaks it is measured against each.
            if (role == "breather")
                for (size_t j : members)
                    if (levels[j].intended && levels[j].intended->role == "peak" &&
                        families[j].Share() >= share)
                        fail(l, fmt::format("the breather ({:.2f}) is no easier than the peak",
                                            share));
        }
        // In a world of five this is the fourth level. Worlds of one or two levels are let off.
        if (members.size() >= 3) {
            const Level& peak = levels[members[members.size() - 2]];
            if (!peak.intended || peak.intended->role != "peak")
                fail(peak, "the last but one level of a world is to be its peak");
        }
    }
    // After the first world, blind holding wins no two levels in a row.
    for (size_t i = 1; i < levels.size(); ++i) {
        // Looks at the earlier level of the pair, so the step from the first world into the second
        // is exempt too, while steps between later worlds count. Three wins in a row are reported
        // twice, on the second and on the third level.
        if (levels[i - 1].world == 0) continue;
        const auto* a = families[i - 1].Held();
        const auto* b = families[i].Held();
        if (a && b && a->won && b->won) fail(levels[i], "a second free win by holding in a row");
    }
    return out;
}

// Gives main its exit code for a bad command line, 2, apart from the 1 for missing content or a
// broken rule.
int Usage() {
    std::cerr << "usage: stumbrix-level-report [--jobs N] [--levels A-B|N] [--check] "
                 "[--rules waits,window,standing,hazards,curve] [--content-dir DIR] "
                 "[--curve FILE]\n";
    return 2;
}

}  // namespace

// Plays in two rounds, because the strategies of the second are built from touches the first one
// reads out of the recordings. `levels`, `recorded` and `families` share one index throughout, and
// `slots` leads each result of the second round back to its family.
int main(int argc, char** argv) {
    int jobs = 2;
    // The default range reaches past any real order, so without --levels the whole order is
    // played.
    int first = 1, last = 1 << 30;
    bool check = false;
    std::set<std::string> rules(std::begin(kRules), std::end(kRules));
    fs::path content, curveFile;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves `i` past it, so the loop does not read the value as an
        // option.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        if (a == "--check") {
            check = true;
        } else if (a == "--jobs") {
            auto v = value();
            // atoi gives 0 for text that is no number, which the lower bound then refuses.
            if (!v || (jobs = std::atoi(v->c_str())) < 1) return Usage();
        } else if (a == "--levels") {
            auto v = value();
            if (!v) return Usage();
            size_t dash = v->find('-');
            // "3-7" gives 3 and 7, and a plain "5" gives 5 for both. A missing side reads as 0, so
            // "-4" and "3-" end in the usage text.
            first = std::atoi(v->substr(0, dash).c_str());
            last = dash == std::string::npos ? first : std::atoi(v->substr(dash + 1).c_str());
            if (first < 1 || last < first) return Usage();
        } else if (a == "--rules") {
            auto v = value();
            if (!v) return Usage();
            // The list given replaces the full default set rather than adding to it.
            rules.clear();
            std::stringstream list(*v);
            for (std::string r; std::getline(list, r, ',');) {
                if (std::find(std::begin(kRules), std::end(kRules), r) == std::end(kRules))
                    return Usage();
                rules.insert(r);
            }
        } else if (a == "--content-dir") {
            auto v = value();
            if (!v) return Usage();
            content = *v;
        } else if (a == "--curve") {
            auto v = value();
            if (!v) return Usage();
            curveFile = *v;
        } else {
            return Usage();
        }
    }
    // Set before the first fork, so the workers inherit it and their games do not fill the
    // terminal.
    platform::Log::SetStderrMinimumLevel(platform::LogLevel::Error);
    if (content.empty()) content = platform::ContentFolder();
    if (content.empty() || !fs::exists(content / "settings/level_management.json")) {
        std::cerr << "stumbrix-level-report: no game content found\n";
        return 1;
    }
    // The path is resolved first, so a content folder reached through a link still finds the docs
    // beside the real one.
    if (curveFile.empty()) curveFile = fs::canonical(content).parent_path() / "docs/levels.md";
    std::string curveError;
    auto curve = level_report::ReadCurve(curveFile.string(), curveError);
    // A problem with the curve is no reason to stop: the rows that could be read are used, and
    // levels without one go on with no intended place.
    if (!curveError.empty()) std::cerr << "stumbrix-level-report: " << curveError << "\n";

    std::vector<Level> all = ReadLevels(content);
    std::vector<Level> levels;
    for (auto& l : all) {
        // Place and name must both agree, so a row left behind when levels changed places is not
        // pinned on the wrong level.
        for (const auto& row : curve)
            if (row.number == l.number && row.name == l.name) l.intended = row;
        if (l.number >= first && l.number <= last) levels.push_back(l);
    }
    // `levels` is drawn from `all`, so equal sizes mean nothing was left out, also when --levels
    // happens to span the whole order.
    const bool wholeOrder = levels.size() == all.size();

    // First the recorded solutions as recorded, which says which of their touches walked.
    std::vector<RunPlan> specs;
    for (const auto& l : levels) {
        RunPlan s;
        s.level = l.number;
        s.contentRoot = content.string();
        s.replay = (content / "solutions" / (l.stem + ".rec")).string();
        specs.push_back(s);
    }
    std::vector<RunResult> recorded = RunAll(specs, jobs);
    std::vector<Family> families(levels.size());

    // Then the family, from the main screen.
    specs.clear();
    // Says where the result of one plan goes; `name` serves the blind runs, `value` the wait or
    // the shift in seconds.
    struct Slot {
        size_t level;
        enum { Blind, Solution, Wait, Shift, Empty } kind;
        std::string name;
        double value = 0;
    };
    std::vector<Slot> slots;
    for (size_t i = 0; i < levels.size(); ++i) {
        const Level& l = levels[i];
        // Pushes the plan and its slot together, so that `slots[k]` describes `results[k]`; a plan
        // added any other way would shift the results that follow.
        auto add = [&](Slot slot, const std::string& strategy, bool empty = false) {
            RunPlan s;
            s.level = l.number;
            s.contentRoot = content.string();
            s.strategy = strategy;
            if (empty) s.removeProps = l.props;
            specs.push_back(s);
            slots.push_back(slot);
        };
        const std::string wait = fmt::format(",wait:{}", kWait);
        for (std::string blind : {"hold", "tap:0.2", "tap:0.35", "tap:0.6", "idle"})
            add({i, Slot::Blind, blind}, blind + wait);
        for (int n : kPauseSteps)
            for (double d : kPauseSeconds) {
                std::string name = fmt::format("pause:{}:{}", n, d);
                add({i, Slot::Blind, name}, name + wait);
            }
        if (!l.props.empty()) add({i, Slot::Empty, "empty"}, "hold" + wait, true);
        const RunResult& rec = recorded[i];
        // Without walking touches there is nothing to time, so the solution, its waits and its
        // shifts are left out and the share is taken over the 23 blind runs.
        if (!rec.error.empty() || rec.presses.empty()) {
            families[i].solutionError = rec.error.empty() ? "its recording never walks" : rec.error;
            continue;
        }
        families[i].presses = rec.presses;
        for (double w : kWaits) {
            // The run after kWait is the one that enters the share, so kWait must stay among
            // kWaits or no solution would be filed. The exact comparison holds because both are
            // the same literal.
            if (w == kWait)
                add({i, Slot::Solution, "solution", w}, Timed(rec.presses, 0, w));
            else
                add({i, Slot::Wait, "wait", w}, Timed(rec.presses, 0, w));
        }
        for (double s : {-kSlack, kSlack})
            add({i, Slot::Shift, "shift", s}, Timed(rec.presses, s, kWait));
    }
    std::vector<RunResult> results = RunAll(specs, jobs);
    for (size_t k = 0; k < slots.size(); ++k) {
        Family& f = families[slots[k].level];
        const RunResult& r = results[k];
        switch (slots[k].kind) {
            case Slot::Blind:
                f.blind.emplace_back(slots[k].name, r);
                break;
            // One run serves twice, as the family's solution and as the shortest of the five
            // waits, which saves playing it again.
            case Slot::Solution:
                f.solution = r;
                f.waits.emplace_back(slots[k].value, r);
                break;
            case Slot::Wait:
                f.waits.emplace_back(slots[k].value, r);
                break;
            case Slot::Shift:
                f.shifted.emplace_back(slots[k].value, r);
                break;
            case Slot::Empty:
                f.empty = r;
                break;
        }
    }
    // Puts the waits in rising order for the table, whatever order kWaits lists them in.
    for (auto& f : families)
        std::sort(f.waits.begin(), f.waits.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });

    for (size_t i = 0; i < levels.size(); ++i) PrintLevel(levels[i], families[i]);

    // The summary: one line a level, the intended curve beside the measured one.
    std::cout << "\n  #  level             world  intended         share  hold          "
                 "empty         solution      waits  +-0.15  idle\n";
    for (size_t i = 0; i < levels.size(); ++i) {
        const Level& l = levels[i];
        const Family& f = families[i];
        const auto* held = f.Held();
        const auto* idle = f.Idle();
        int waitsWon = 0, shiftsWon = 0;
        for (const auto& [w, r] : f.waits) waitsWon += r.won;
        for (const auto& [s, r] : f.shifted) shiftsWon += r.won;
        // "none" is a run that ended without a finish, and "-" one that was not played at all.
        auto brief = [](const RunResult* r) {
            if (!r) return std::string("-");
            if (!r->error.empty()) return std::string("error");
            return fmt::format("{} {:.1f}s",
                               !r->finished ? "none"
                               : r->won     ? "won"
                                            : "lost",
                               r->seconds);
        };
        std::cout << fmt::format(
            " {:2}  {:<17} {:>5}  {:<9} {:4}  {:5.2f}  {:<13} {:<13} {:<13} {}/{}    {}/{}    {}\n",
            l.number, l.name, l.world + 1, l.intended ? l.intended->role : "-",
            l.intended ? fmt::format("{:.2f}", l.intended->share) : "", f.Share(), brief(held),
            f.empty ? brief(&*f.empty) : "no props", f.solution ? brief(&*f.solution) : "-",
            waitsWon, f.waits.size(), shiftsWon, f.shifted.size(),
            idle && idle->won ? "WINS" : "falls or stands");
    }
    // Without --check the report is for reading, and lost or failed runs leave the exit code at 0.
    if (!check) return 0;
    auto failures = Check(levels, families, wholeOrder, rules);
    // The name is looked up in `all` because a failure carries the place in the whole order: with
    // --levels 5-7, level 5 is the first of `levels` but `all[4]`.
    for (const auto& fl : failures)
        std::cout << fmt::format("FAIL level {} ({}): {}\n", fl.level,
                                 all[static_cast<size_t>(fl.level - 1)].name, fl.why);
    std::cout << fmt::format("stumbrix-level-report: {} rule{} broken over {} level{}\n",
                             failures.size(), failures.size() == 1 ? "" : "s", levels.size(),
                             levels.size() == 1 ? "" : "s");
    return failures.empty() ? 0 : 1;
}
