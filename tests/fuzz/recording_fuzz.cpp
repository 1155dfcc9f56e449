// The touch recording parser, and replaying whatever it accepted for a few frames.

#include "fuzz_input.h"
#include "game/autoplay/touch_recording.h"
#include "platform/core/world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    stx_fuzz::QuietLog();
    auto file = stx_fuzz::WriteInput(data, size, "touches.rec");
    platform::World world;
    stumbrix::TouchReplayer replayer(world, file.string());
    if (!replayer.Error().empty()) return 0;
    for (int frame = 0; frame < 4 && !replayer.Finished(); ++frame) {
        replayer.Step();
        world.Tick(1.0f / 60.0f);
    }
    return 0;
}
