/*
 * Feeds argument lists to ParseCommandLine and strategy strings to AutoplayStrategy::Parse, then
 * checks what comes back. The two report failure differently: a command line returns a result
 * whose error text is empty on success, with the values in its options, while a strategy that
 * cannot be read gives a result that tests false. The cases share no state and boot no game, so
 * they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/autoplay/autoplayer.h"
#include "game/flow/command_line.h"

using stumbrix::ParseCommandLine;

TEST(CommandLineTest, AcceptsEveryFlag) {
    auto r =
        ParseCommandLine({"--headless",     "--frames",   "10",       "--data-dir", "/tmp/x",
                          "--content-dir",  "/opt/c",     "--seed",   "7",          "--window",
                          "600x800",        "--autoplay", "tap:0.5",  "--levels",   "3",
                          "--max-seconds",  "30",         "--record", "r.rec",      "--verbose",
                          "--frame-budget", "0.75"});
    // Stops the test on a parse error, so the values below are read only from a list that was
    // accepted. The dereferenced seed also relies on --seed having been given.
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.headless);
    EXPECT_TRUE(r.options.verbose);
    EXPECT_EQ(r.options.frames, 10);
    EXPECT_EQ(r.options.dataDir, "/tmp/x");
    EXPECT_EQ(r.options.contentDir, "/opt/c");
    EXPECT_EQ(*r.options.seed, 7u);
    EXPECT_EQ(r.options.windowWidth, 600);
    EXPECT_EQ(r.options.windowHeight, 800);
    EXPECT_EQ(r.options.autoplay, "tap:0.5");
    EXPECT_EQ(r.options.levels, 3);
    EXPECT_DOUBLE_EQ(r.options.maxSeconds, 30);
    // The budget stays text because it may be a number or a word: "0.75" comes back as written,
    // and a line without the flag gives "auto".
    EXPECT_EQ(r.options.frameBudget, "0.75");
    EXPECT_EQ(ParseCommandLine({}).options.frameBudget, "auto");
}

TEST(CommandLineTest, RejectsBadInput) {
    // Each list must leave an error. 8193 is one past the longest side accepted further down, and
    // 8000x8000 asks for 64,000,000 pixels, where 7680x4320 with 33,177,600 must still pass.
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},
        {"--frames"},
        {"--frames", "-1"},
        {"--frames", "ten"},
        {"--window", "600"},
        {"--window", "10x10"},
        {"--window", "16384x16384"},
        {"--window", "8193x100"},
        {"--window", "8000x8000"},  // each side fits, the area does not
        {"--window", "99999999999x100"},
        {"--data-dir", ""},
        {"--content-dir", ""},
        {"--autoplay", "run"},
        {"--autoplay", "tap:"},
        {"--autoplay", "tap:0"},
        {"--bench", "game"},  // the benchmarks are stumbrix-bench's
        {"--record", "a", "--replay", "b"},
        {"--frame-budget", "fast"},
        {"--frame-budget", "0.2"},
        {"--headless=yes"},  // a flag without a value takes none inline either
        {"--frames="},
        {"--window=600"},
        {"--bogus=1"},
    };
    for (const auto& args : bad) EXPECT_NE(ParseCommandLine(args).error, "") << args[0];
}

// "--flag=value" reads as "--flag value", including values that hold '=' themselves.
TEST(CommandLineTest, AcceptsValuesAfterAnEqualsSign) {
    // Only the first '=' separates flag from value, so --data-dir=/tmp/a=b keeps /tmp/a=b whole.
    auto r = ParseCommandLine({"--frames=10", "--data-dir=/tmp/a=b", "--window=600x800",
                               "--autoplay=tap:0.5,rv:watch", "--headless", "--version"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.frames, 10);
    EXPECT_EQ(r.options.dataDir, "/tmp/a=b");
    EXPECT_EQ(r.options.windowWidth, 600);
    EXPECT_EQ(r.options.autoplay, "tap:0.5,rv:watch");
    EXPECT_TRUE(r.options.headless);
    EXPECT_TRUE(r.options.version);
    EXPECT_EQ(ParseCommandLine({"--data-dir="}).error, "--data-dir needs a folder");
}

TEST(CommandLineTest, AcceptsTheLargestWindows) {
    // 8192 is tried as a width and as a height. 7680x4320 has a shorter long side but about twice
    // the area of those two, so it presses on the area limit instead.
    for (auto size : {"8192x2048", "2048x8192", "7680x4320"})
        EXPECT_EQ(ParseCommandLine({"--window", size}).error, "") << size;
}

TEST(AutoplayStrategyTest, ParsesTheThreeStrategies) {
    using Kind = stumbrix::AutoplayStrategy::Kind;
    EXPECT_EQ(stumbrix::AutoplayStrategy::Parse("hold")->kind, Kind::Hold);
    EXPECT_EQ(stumbrix::AutoplayStrategy::Parse("idle")->kind, Kind::Idle);
    auto tap = stumbrix::AutoplayStrategy::Parse("tap:0.75");
    ASSERT_TRUE(tap);
    EXPECT_EQ(tap->kind, Kind::Tap);
    EXPECT_DOUBLE_EQ(tap->tapInterval, 0.75);
    EXPECT_FALSE(stumbrix::AutoplayStrategy::Parse("tap:-1"));
}

TEST(AutoplayStrategyTest, ParsesTimedHoldsPausesAndTheMainScreenWait) {
    using Kind = stumbrix::AutoplayStrategy::Kind;
    // The comma joins separate settings: the first part picks the strategy, and wait:2.5 sets
    // mainScreenWait without changing the kind.
    auto pause = stumbrix::AutoplayStrategy::Parse("pause:6:1.5,wait:2.5");
    ASSERT_TRUE(pause);
    EXPECT_EQ(pause->kind, Kind::Pause);
    EXPECT_EQ(pause->pauseStep, 6);
    EXPECT_DOUBLE_EQ(pause->pauseSeconds, 1.5);
    EXPECT_DOUBLE_EQ(pause->mainScreenWait, 2.5);
    // A slash separates presses and a dash separates start from end. "4.5-" has no end, which is
    // stored as infinity, so nothing may follow an open press: "timed:0-/1-2" is refused below.
    auto timed = stumbrix::AutoplayStrategy::Parse("timed:0-3.25/4.5-");
    ASSERT_TRUE(timed);
    EXPECT_EQ(timed->kind, Kind::Timed);
    ASSERT_EQ(timed->presses.size(), 2u);
    EXPECT_DOUBLE_EQ(timed->presses[0].second, 3.25);
    EXPECT_DOUBLE_EQ(timed->presses[1].first, 4.5);
    EXPECT_TRUE(std::isinf(timed->presses[1].second));
    // Presses out of order, overlapping, empty or backwards, and pauses without a length.
    for (const char* bad :
         {"timed:", "timed:2-1", "timed:0-2/1-3", "timed:0-/1-2", "timed:0-1/", "timed:a-b",
          "pause:3", "pause:3:0", "pause:-1:1", "pause:1.5:1", "hold,wait:-1", "hold,wait:"})
        EXPECT_FALSE(stumbrix::AutoplayStrategy::Parse(bad)) << bad;
}
