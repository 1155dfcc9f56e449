#pragma once
// Cost of a physics step through our layer against the same world in bare Bullet.

#include <ostream>

namespace platform {

// Builds one ragdoll and 300 dynamic props on a course twice (our layer, bare Bullet), steps
// both, prints the per-step costs and a last line "physics-overhead-ratio: X". Returns 0.
int RunPhysicsBench(std::ostream& out);

}  // namespace platform
