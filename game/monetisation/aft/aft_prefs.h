#pragma once
// The six stored entries of ad-free time, written straight to the preference store.

namespace stumbrix::aft {

struct AFTPrefs {
    static constexpr const char* kIsAFTInitialized = "_IsAFTInitialized";
    static constexpr const char* kAFT = "_AFT";
    static constexpr const char* kTotalAFT = "_TotalAFT";
    static constexpr const char* kExtendsCount = "_AFTExtendsCount";
    static constexpr const char* kExtendsResetTime = "_AFTExtendsResetTime";
    static constexpr const char* kAdditionalAFTIndex = "_AFTAdditionalAFTIndex";
    static constexpr const char* kAll[] = {
        kIsAFTInitialized, kAFT, kTotalAFT, kExtendsCount, kExtendsResetTime, kAdditionalAFTIndex};
    // Commits the store.
    static void Save();
};

}  // namespace stumbrix::aft
