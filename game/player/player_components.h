#pragma once

namespace stumbrix {

// Registers the character's components for scene and template files (idempotent):
// PlayerContext, PlayerController, IndicatorView, FootRigidbodyController, BoneCollisionRelay,
// InputFilterController, RagdollController, CameraController and HapticLoopController.
void RegisterPlayerComponents();

}  // namespace stumbrix
