// The game's wall clock: its text form, and a set clock that runs with the world and moves.

#include "platform/core/wall_clock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using platform::WallClock;

TEST(WallClockTest, TextFormRoundTripsAndRefusesAnythingElse) {
    struct Case {
        const char* text;
        double seconds;
    };
    // The cases take in a leap day and a time before 1970: -1 belongs to the day before the epoch,
    // at its last second.
    const Case good[] = {
        {"1970-01-01T00:00:00Z", 0},
        {"2000-02-29T23:59:59Z", 951868799},
        {"2031-03-01T09:00:00Z", 1930122000},
        {"1969-12-31T23:59:59Z", -1},
    };
    for (const Case& c : good) {
        ASSERT_TRUE(WallClock::ParseUtc(c.text)) << c.text;
        EXPECT_DOUBLE_EQ(*WallClock::ParseUtc(c.text), c.seconds) << c.text;
        EXPECT_EQ(WallClock::FormatUtc(c.seconds), c.text);
    }
    // A fraction and a missing Z are accepted when parsing, but formatting drops the fraction: .9
    // stays in second 00 and is not rounded up.
    EXPECT_DOUBLE_EQ(*WallClock::ParseUtc("2031-03-01T09:00:00.5"), 1930122000.5);
    EXPECT_EQ(WallClock::FormatUtc(1930122000.9), "2031-03-01T09:00:00Z");
    for (const char* bad : {"", "soon", "2031-13-01T00:00:00Z", "2031-03-01 09:00:00",
                            "2031-03-01T09:00:00Z tomorrow", "2031-03-01T25:00:00Z"})
        EXPECT_FALSE(WallClock::ParseUtc(bad)) << bad;
}

// Thirty ticks of 0.1 s take the clock from 1000 to 1003, the paused tick of 1 s to 1004, and
// moving back by 2000 to -996, before the epoch. The tolerance allows for adding up float steps.
TEST(WallClockTest, ASetClockRunsWithTheWorldAndMovesBothWays) {
    platform::World world;
    auto& clock = WallClock::Of(world);
    using namespace std::chrono;
    double system = duration<double>(system_clock::now().time_since_epoch()).count();
    EXPECT_FALSE(clock.IsSet());
    EXPECT_NEAR(clock.Now(), system, 5);

    clock.Set(1000);
    for (int i = 0; i < 30; ++i) world.Tick(0.1f);
    EXPECT_NEAR(clock.Now(), 1003, 1e-3);
    world.time().timeScale = 0;  // a paused game still lives in real time
    world.Tick(1);
    EXPECT_NEAR(clock.Now(), 1004, 1e-3);
    clock.Advance(-2000);
    EXPECT_NEAR(clock.Now(), -996, 1e-3);
    clock.UseSystemClock();
    // The system time was read at the start of the test, hence the tolerance of five seconds.
    EXPECT_NEAR(clock.Now(), system, 5);
}

}  // namespace
