#include <gtest/gtest.h>

#include "game/autoplay/autoplayer.h"
#include "game/flow/command_line.h"

using stumbrix::ParseCommandLine;

TEST(CommandLineTest, AcceptsEveryFlag) {
    auto r =
        ParseCommandLine({"--headless",    "--frames",   "10",       "--data-dir", "/tmp/x",
                          "--content-dir", "/opt/c",     "--seed",   "7",          "--window",
                          "600x800",       "--autoplay", "tap:0.5",  "--levels",   "3",
                          "--max-seconds", "30",         "--record", "r.rec",      "--verbose"});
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
}

TEST(CommandLineTest, RejectsBadInput) {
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
    };
    for (const auto& args : bad) EXPECT_NE(ParseCommandLine(args).error, "") << args[0];
}

TEST(CommandLineTest, AcceptsTheLargestWindows) {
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
