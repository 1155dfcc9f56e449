#pragma once
// `stumbrix-bench render`: heavy levels in play, drawn at 540 x 960 in a real window (run under
// xvfb-run on a machine without a display).

#include <ostream>

namespace bench {

// Plays the first try of each heavy level (props raining down, glass, a cloth, a long course)
// in a 540 x 960 window, timing whole frames in play (tick, draw, swap, the GPU's work
// included). Prints each level's line, then as "name: value" lines the worst level's figures:
// "frame-p50-ms", "frame-p95-ms", "frame-p99-ms", "frame-max-ms", "hitch-ratio" (p99 / p50),
// "max-ratio" (max / p50), "shadow-redraws-in-play" (full redraws of the still casters' map),
// "frames-under-budget-percent" (frames under 16.7 ms); over all levels
// "render-vs-unlit-ratio" (full / unlit draw time of every sixth frame, drawn again unlit
// without shadows) and "frames-under-16.7ms"; then "render-threads" (the process's threads,
// the software rasteriser's among them), "machine-load" (the one-minute load average as the
// bench began) and "peak-rss-mb". Returns 0, or 1 when a level could not be played in a window.
int RunRenderBench(std::ostream& out);

}  // namespace bench
