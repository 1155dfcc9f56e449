#pragma once
// `stumbrix-bench render`: the first level in play, drawn at 540 x 960 in a real window (run under
// xvfb-run on a machine without a display).

#include <ostream>

namespace bench {

// Every measured frame is drawn twice: in full at the current quality level, then the same
// scene unlit and without shadows. Prints "render-vs-unlit-ratio: X" (full ÷ unlit draw time,
// the GPU's work included), "frames-under-16.7ms: P%" (whole frames: tick, draw, swap) and
// "peak-rss-mb: X" (the windowed process's peak resident memory).
// Returns 0, or 1 when no window could be opened.
int RunRenderBench(std::ostream& out);

}  // namespace bench
