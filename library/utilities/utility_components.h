#pragma once
// Scene-file names of the utility components. Fields:
//   {"type": "SetQualitySettings", "overrideQualityLevel": false, "qualityLevel": 0}
//   {"type": "ScaleCanvasForTablet"}  (on a canvas object with a CanvasScaler)
//   {"type": "IphoneCompatibility"}

namespace corvane {

// Registers the components above with the scene loader; idempotent.
void RegisterUtilityComponents();

}  // namespace corvane
