/*
 * Registers the same four progress values for each skin family, differing in key prefix and
 * defaults. The base class loads and saves them in the order defined here.
 */
#include "library/persistence/skin_data_models.h"

namespace corvane {

// These keys have no prefix and so share the bare names with the general data model; a new
// variable must not repeat one of its names.
SkinDefaultDataModel::SkinDefaultDataModel() : DeclaredDataModel("") {
    Define<std::string>("CurrentSkinName", CurrentSkinNameDefaultValue(), currentSkinName,
                        CurrentSkinNameChange);
    Define<int>("UnlockableSkinIndex", UnlockableSkinIndexDefaultValue(), unlockableSkinIndex,
                UnlockableSkinIndexChange);
    Define<int>("UnlockedSkinsAmount", UnlockedSkinsAmountDefaultValue(), unlockedSkinsAmount,
                UnlockedSkinsAmountChange);
    Define<int>("UnlockSkinProgression", UnlockSkinProgressionDefaultValue(), unlockSkinProgression,
                UnlockSkinProgressionChange);
}

// The prefix is part of each stored key, as in "UltimateUnlockedSkinsAmount", so changing it would
// leave existing progress unread.
SkinUltimateDataModel::SkinUltimateDataModel() : DeclaredDataModel("Ultimate") {
    Define<std::string>("CurrentSkinName", CurrentSkinNameDefaultValue(), currentSkinName,
                        CurrentSkinNameChange);
    Define<int>("UnlockableSkinIndex", UnlockableSkinIndexDefaultValue(), unlockableSkinIndex,
                UnlockableSkinIndexChange);
    Define<int>("UnlockedSkinsAmount", UnlockedSkinsAmountDefaultValue(), unlockedSkinsAmount,
                UnlockedSkinsAmountChange);
    Define<int>("UnlockSkinProgression", UnlockSkinProgressionDefaultValue(), unlockSkinProgression,
                UnlockSkinProgressionChange);
}

}  // namespace corvane
