/*
 * Registers the general stored values with the base class, which then loads, saves and clears them
 * without knowing their meaning. The order of the Define calls is the order of load and save. The
 * base keeps references to the fields and change events, which are this object's own members.
 */
#include "library/persistence/data_model.h"

namespace corvane {

// With an empty prefix each key is the bare name, so a name here must not be used by another model
// without a prefix.
DataModel::DataModel() : DeclaredDataModel("") {
    // The last argument counts only at Awake: with no stored entry haptics load as false, while
    // Clear re-reads with the declared default and gives true.
    Define<bool>("IsHapticEnabled", IsHapticEnabledDefaultValue(), isHapticEnabled,
                 IsHapticEnabledChange, false);
    Define<bool>("IsFirstLaunch", IsFirstLaunchDefaultValue(), isFirstLaunch, IsFirstLaunchChange);
    // Without a stored entry the player starts with 15; a stored 0 is kept as 0.
    Define<int>("Currency", CurrencyDefaultValue(), currency, CurrencyChange);
    Define<int>("CurrentLevelTries", CurrentLevelTriesDefaultValue(), currentLevelTries,
                CurrentLevelTriesChange);
    Define<bool>("IsCurrentSkinUltimate", IsCurrentSkinUltimateDefaultValue(),
                 isCurrentSkinUltimate, IsCurrentSkinUltimateChange);
    Define<int>("WorldIndex", WorldIndexDefaultValue(), worldIndex, WorldIndexChange);
    Define<int>("LevelsCompletedSinceNewWorld", LevelsCompletedSinceNewWorldDefaultValue(),
                levelsCompletedSinceNewWorld, LevelsCompletedSinceNewWorldChange);
    Define<bool>("HasNewSkins", HasNewSkinsDefaultValue(), hasNewSkins, HasNewSkinsChange);
    Define<std::string>("Version", VersionDefaultValue(), version, VersionChange);
    Define<int>("LevelsStartedSinceAttentionIcon", LevelsStartedSinceAttentionIconDefaultValue(),
                levelsStartedSinceAttentionIcon, LevelsStartedSinceAttentionIconChange);
    Define<bool>("IsSoundEnabled", IsSoundEnabledDefaultValue(), isSoundEnabled,
                 IsSoundEnabledChange);
    Define<std::string>("LastNewSkin", LastNewSkinDefaultValue(), lastNewSkin, LastNewSkinChange);
    Define<int>("LastNewSkinType", LastNewSkinTypeDefaultValue(), lastNewSkinType,
                LastNewSkinTypeChange);
    Define<bool>("IsNotificationAuthorizationGranted",
                 IsNotificationAuthorizationGrantedDefaultValue(),
                 isNotificationAuthorizationGranted, IsNotificationAuthorizationGrantedChange);
    Define<int>("ClassicSkinsPresented", ClassicSkinsPresentedDefaultValue(), classicSkinsPresented,
                ClassicSkinsPresentedChange);
}

}  // namespace corvane
