#pragma once
// The game's camera rig: the library's follow camera as it is.

#include "library/camera/abstract_follow_camera_controller.h"

namespace stumbrix {

class CameraController : public corvane::camera::AbstractFollowCameraController {};

}  // namespace stumbrix
