// Recordings read back: good lines replay as touches on their frames; a line with a number that
// has no value in its field is refused with the file and line, never cast.

#include <gtest/gtest.h>

#include <fstream>

#include "game/autoplay/touch_recording.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "store/temp_folder.h"

using stumbrix::TouchReplayer;

// A recording is a header line with the seed, then one JSON event per line, each tagged with its
// frame. The replayer parses the file when constructed and reports problems through Error(), so
// that is checked before anything else. Step() then feeds the events due on the world's current
// frame into its Input, while Tick() moves the frame on.
TEST(TouchRecordingTest, ReplaysTheTouchesOnTheirFrames) {
    TempFolder dir;
    const auto file = dir / "run.rec";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // replayer reads it.
    std::ofstream(file) << R"({"recording":1,"seed":42}
{"frame":1,"event":"down","finger":0,"x":270,"y":480.5}
{"frame":3,"event":"up","finger":0,"x":271,"y":470}
)";
    platform::World world;
    TouchReplayer replayer(world, file.string());
    ASSERT_EQ(replayer.Error(), "");
    EXPECT_EQ(replayer.Seed(), 42u);
    auto& input = world.GetSystem<platform::Input>();
    replayer.Step();
    EXPECT_TRUE(input.IsFingerDown(0));
    EXPECT_FLOAT_EQ(input.GetTouch(0).position.y, 480.5f);
    // Two ticks carry the world from frame 1 to frame 3, where the finger lifts; with that last
    // event consumed the replay is finished.
    world.Tick(1.0f / 60);
    world.Tick(1.0f / 60);
    replayer.Step();
    EXPECT_TRUE(replayer.Finished());
}

TEST(TouchRecordingTest, OutOfRangeNumbersAreRefusedWithTheLine) {
    // Numbers written with an exponent fail as not whole, while plain integers fail on range:
    // 4294967296 is 2^32, one more than 32 bits can hold. The reason is only a fragment of the
    // message.
    const struct {
        const char* line;
        const char* reason;
    } cases[] = {
        {R"({"frame":1e20,"event":"down","finger":0,"x":1,"y":1})", "\"frame\" must be a whole"},
        {R"({"frame":18446744073709551615,"event":"down","finger":0,"x":1,"y":1})",
         "\"frame\" is out of range"},
        {R"({"frame":-1,"event":"down","finger":0,"x":1,"y":1})", "\"frame\" is out of range"},
        {R"({"frame":1,"event":"down","finger":1e10,"x":1,"y":1})", "\"finger\" must be a whole"},
        {R"({"frame":1,"event":"down","finger":4294967296,"x":1,"y":1})",
         "\"finger\" is out of range"},
        {R"({"frame":1,"event":"down","finger":0,"x":1e300,"y":1})", "null"},
        {R"({"recording":1,"seed":1e30})", "\"seed\" must be a whole"},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        const auto file = dir / "bad.rec";
        std::ofstream(file) << "{\"recording\":1}\n" << c.line << "\n";
        platform::World world;
        TouchReplayer replayer(world, file.string());
        EXPECT_NE(replayer.Error().find("bad.rec:2: "), std::string::npos) << replayer.Error();
        EXPECT_NE(replayer.Error().find(c.reason), std::string::npos) << replayer.Error();
        // A refused recording counts as finished, so a loop that runs until Finished() ends at
        // once.
        EXPECT_TRUE(replayer.Finished()) << c.line;
    }
}
