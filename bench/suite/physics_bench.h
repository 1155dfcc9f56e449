#pragma once
// `stumbrix-bench physics`: a physics step through our layer against the same world in bare Bullet.

#include <ostream>

namespace bench {

// Builds one ragdoll and 300 dynamic props on a course twice (our layer, bare Bullet) and steps
// both side by side; once with bare props and once with props that carry renderers, scripts and
// contact listeners as a level's do. Prints the per-step costs and the lines
// "physics-overhead-ratio: X" and "physics-overhead-ratio-dressed-props: X". Returns 0.
int RunPhysicsBench(std::ostream& out);

}  // namespace bench
