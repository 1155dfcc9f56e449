#pragma once
// The game's authored tuning record, one instance, read from content/settings/settings.json.
// References to skins, installers, sound banks, worlds and templates are content names.

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

#include "game/player/muscle_weight_model.h"
#include "library/camera/camera_model.h"
#include "library/curves/scaled_animation_curve.h"
#include "library/curves/sine_model.h"
#include "platform/core/math.h"
#include "platform/ragdoll/body_part_group.h"
#include "platform/tween/animation_curve.h"
#include "platform/tween/ease.h"

namespace stumbrix {

using corvane::curves::ScaledAnimationCurve;

struct Settings {
    bool recordMode = false;
    std::string useSkinOverride;  // skin record name; empty for none
    corvane::camera::CameraModel cameraModel;
    corvane::camera::CameraModel startCameraModel;
    // Where the camera swings to, in front of the character, for its victory pose.
    corvane::camera::CameraModel victoryCameraModel;
    float levelStartZoomInDurationDefault = 0;
    float levelStartZoomInDurationShort = 0;
    // How near the intro's camera may come to the character (metres, across the ground): the way
    // from the start pose to the playing one goes round it.
    float introCameraClearance = 1.8f;
    platform::AnimationCurve levelStartZoomCurveDefault;
    platform::Ease levelStartZoomCurveShort = platform::Ease::Unset;
    float minimumHipYPosition = 0;
    ScaledAnimationCurve footY;
    ScaledAnimationCurve footX;
    ScaledAnimationCurve footZ;
    float footToRootHeight = 0;
    ScaledAnimationCurve rootToFootDistance;
    float masterPinWeight = 0;
    float masterPinWeightEasy = 0;
    float rootSmoothTime = 0;
    MuscleWeightModel finishMuscleModel;
    float placeFootSpeed = 0;
    float maxStepSize = 0;
    float maxDistanceBetweenFeet = 0;
    float minStepProgressPerTouch = 0;
    float maxIkDistanceToFoot = 0;
    ScaledAnimationCurve hipPinCurve;
    float hipPinSmoothTime = 0;
    float footAnkleOffset = 0;
    float footRaycastRadius = 0;
    platform::Vec3 footRaycastOffset;
    float indicatorFadeDuration = 0;
    platform::Vec3 indicatorPositionOffset;
    float indicatorMaxDistanceFromFoot = 0;
    float delayBeforeSwitchFeetOnHold = 0;
    float minimumStepIntervalDuration = 0;
    float touchHoldMinimumProgressToSwitchFeet = 0;
    float staggerTimeoutDuration = 0;
    bool enableBlood = false;
    std::vector<platform::BodyPartGroup> bodyPartDeath;
    platform::Color finishColor1 = platform::Color::Black();
    platform::Color finishColor2 = platform::Color::Black();
    float playFinishAnimationDelay = 0;
    int hideAttentionAfterLevelStarts = 0;
    std::string skinSettings;          // classic skin installer asset, not read by code
    std::string ultimateSkinSettings;  // ultimate skin installer asset, not read by code
    std::string currencySettings;      // currency installer asset, not read by code
    float delayAfterCollectCurrency = 0;
    corvane::curves::SineModel currencySineModel;
    float currencyRotateSpeed = 0;
    float disappearOffsetZ = 0;
    float footstepDisappearDuration = 0;
    std::string soundBank;  // not read by code
    std::vector<platform::BodyPartGroup> bodyPartPlayFallSound;
    bool enableAbTesting = false;
    int showExtendedSkipAfterRetries = 6;
    int showMinimizedSkipAfterRetries = 1;
    int resetTriesAfterIgnores = 2;
    std::vector<std::string> worlds;  // world styling records, by content name
    std::vector<int> levelsPerWorld;
    int showWorldProgressFromLevel = 0;
    float showWorldProgressDuration = 0;
    float showWorldProgressAnimationDelay = 0;
    float worldProgressFadeOutDuration = 0;
    float showObjectiveAfterWorldProgressDelay = 0;
    float worldPropXOffset = 0;
    int propCount = 0;
    float propZOffset = 0;
    platform::Vec2 propRandomZ;
    bool IsNotificationEnabled = false;
    int NotificationTimeIntervalInMinutes = 0;
    int NotificationRequestAuthorizationLevel = 0;
    int NotificationCount = 0;
    std::string playerControllerTemplate;  // template name
    std::vector<std::string> bloodParticles;
    std::vector<std::string> bloodStains;
    std::string ultimateSkinListItemViewTemplate;
    std::string attentionIconViewTemplate;

    bool HasBodyPartDeath(platform::BodyPartGroup group) const;
};

// Reads a settings document over `base`: missing fields keep base's value; a field of the wrong
// kind or out of its range (a duration beyond a minute, a fraction beyond 0 to 1, an absurd
// number) is logged as an error naming the field and `file`, and keeps base's value too.
Settings SettingsFromJson(const nlohmann::json& doc, const Settings& base = Settings(),
                          const std::string& file = "the settings");
// Reads a settings file (content path, relative to the content root or absolute). Nothing, with
// `error` saying why and where, when the file cannot be read or holds no settings object: the
// game cannot run with that.
std::optional<Settings> TryLoadSettings(const std::string& path, std::string& error,
                                        const Settings& base = Settings());
// As TryLoadSettings, but the error is logged and `base` is used.
Settings LoadSettings(const std::string& path, const Settings& base = Settings());
// The authored settings: content/settings/settings.json under the source tree's content root.
Settings LoadDefaultSettings();

}  // namespace stumbrix
