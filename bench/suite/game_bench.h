#pragma once
// `stumbrix-bench game`: the game plays every level of its level list headless with the finger
// held, as `--autoplay hold` does: each level once, from a fresh store placed at it, from boot
// until that first try is won or lost (the later levels need timing, so some are lost). The figures
// are those of the frames of the levels in play; every frame from boot is printed beside them.

#include <ostream>

namespace bench {

// Prints what was played and, from the same run, "frame-vs-physics-ratio: X" (the wall time
// of every frame over the time Bullet's own step took inside them) and "realtime-factor: X"
// (game seconds over wall seconds), and "realtime-factor-cpu: X" from the thread's CPU time,
// which other processes of a shared machine do not inflate. Returns 0, or 1 when a try did not
// end.
int RunGameBench(std::ostream& out);

}  // namespace bench
