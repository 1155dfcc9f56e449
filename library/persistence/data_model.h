#pragma once
// The game's general stored values: coins, tries, world, switches, skin presentation and the
// data version. Keys have no prefix. One instance, made by the composition root under
// "Data Models".

#include <string>

#include "library/persistence/declared_data_model.h"
#include "library/persistence/persistent_property.h"

namespace corvane {

class DataModel : public DeclaredDataModel {
public:
    DataModel();

    // A fresh install starts with haptics off (the load fallback); a clear-all turns them on
    // (the declared default).
    CORVANE_PERSISTENT_VARIABLE(bool, IsHapticEnabled, isHapticEnabled, true)
    CORVANE_PERSISTENT_VARIABLE(bool, IsFirstLaunch, isFirstLaunch, true)
    CORVANE_PERSISTENT_VARIABLE(int, Currency, currency, 15)
    CORVANE_PERSISTENT_VARIABLE(int, CurrentLevelTries, currentLevelTries, 0)
    CORVANE_PERSISTENT_VARIABLE(bool, IsCurrentSkinUltimate, isCurrentSkinUltimate, false)
    CORVANE_PERSISTENT_VARIABLE(int, WorldIndex, worldIndex, 0)
    CORVANE_PERSISTENT_VARIABLE(int, LevelsCompletedSinceNewWorld, levelsCompletedSinceNewWorld, 0)
    CORVANE_PERSISTENT_VARIABLE(bool, HasNewSkins, hasNewSkins, false)
    CORVANE_PERSISTENT_VARIABLE(std::string, Version, version, "")
    CORVANE_PERSISTENT_VARIABLE(int, LevelsStartedSinceAttentionIcon,
                                levelsStartedSinceAttentionIcon, 0)
    CORVANE_PERSISTENT_VARIABLE(bool, IsSoundEnabled, isSoundEnabled, true)
    CORVANE_PERSISTENT_VARIABLE(std::string, LastNewSkin, lastNewSkin, "")
    // -1 none, 0 classic, 1 ultimate.
    CORVANE_PERSISTENT_VARIABLE(int, LastNewSkinType, lastNewSkinType, -1)
    CORVANE_PERSISTENT_VARIABLE(bool, IsNotificationAuthorizationGranted,
                                isNotificationAuthorizationGranted, false)
    CORVANE_PERSISTENT_VARIABLE(int, ClassicSkinsPresented, classicSkinsPresented, 0)
};

}  // namespace corvane
