#pragma once
// `--bench render`: a representative scene (ground, a capsule figure, 300 props, UI quads)
// drawn at 540 x 960 in a real window; prints the mean frame time and the share spent in the
// renderer. Needs a display (run under xvfb-run on a machine without one).

#include <ostream>

namespace platform {

// Returns 0 on success, 1 when no window could be opened.
int RunRenderBench(std::ostream& out);

}  // namespace platform
