#pragma once
// Stored progress of the two skin families, one model each, made by the skin installers under
// "Skin". The ultimate model's keys carry the prefix "Ultimate", so the families never share an
// entry ("UnlockableSkinIndex" and "UltimateUnlockableSkinIndex").

#include <string>

#include "library/persistence/declared_data_model.h"
#include "library/persistence/i_default_skin_data_model.h"
#include "library/persistence/persistent_property.h"

namespace corvane {

class SkinDefaultDataModel : public DeclaredDataModel, public IDefaultSkinDataModel {
public:
    SkinDefaultDataModel();

    CORVANE_PERSISTENT_VARIABLE(std::string, CurrentSkinName, currentSkinName, "Male_Police Skin")
    CORVANE_PERSISTENT_VARIABLE(int, UnlockableSkinIndex, unlockableSkinIndex, 1)
    CORVANE_PERSISTENT_VARIABLE(int, UnlockedSkinsAmount, unlockedSkinsAmount, 1)
    CORVANE_PERSISTENT_VARIABLE(int, UnlockSkinProgression, unlockSkinProgression, 0)
};

class SkinUltimateDataModel : public DeclaredDataModel, public IDefaultSkinDataModel {
public:
    SkinUltimateDataModel();

    CORVANE_PERSISTENT_VARIABLE(std::string, CurrentSkinName, currentSkinName,
                                "Male_Astronaut Skin")
    CORVANE_PERSISTENT_VARIABLE(int, UnlockableSkinIndex, unlockableSkinIndex, 0)
    CORVANE_PERSISTENT_VARIABLE(int, UnlockedSkinsAmount, unlockedSkinsAmount, 0)
    CORVANE_PERSISTENT_VARIABLE(int, UnlockSkinProgression, unlockSkinProgression, 0)
};

}  // namespace corvane
