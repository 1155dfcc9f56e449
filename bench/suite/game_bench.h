#pragma once
// `--bench game`: the game plays every level of its level list headless with the finger held,
// as `--autoplay hold` does, from a fresh store.

#include <ostream>

namespace bench {

// Prints what was played and, from the same run, "frame-vs-physics-ratio: X" (the wall time
// of every frame over the time Bullet's own step took inside them) and "realtime-factor: X"
// (game seconds over wall seconds), then both again from the thread's CPU time ("-cpu"), which
// other processes of a shared machine do not inflate. Returns 0, or 1 when a level was not won.
int RunGameBench(std::ostream& out);

}  // namespace bench
