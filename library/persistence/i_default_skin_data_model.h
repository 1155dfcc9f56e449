/*
 * Lets the same code work with either skin family: both skin models meet these signatures through
 * their persistent-variable macros, so a changed signature must still match what the macro
 * generates.
 */
#pragma once
// What a skin manager needs of its family's stored progress.

#include <string>

namespace corvane {

class IDefaultSkinDataModel {
public:
    virtual ~IDefaultSkinDataModel() = default;
    virtual int UnlockSkinProgression() const = 0;
    virtual void SetUnlockSkinProgression(int value) = 0;
    virtual int UnlockedSkinsAmount() const = 0;
    virtual void SetUnlockedSkinsAmount(int value) = 0;
    virtual int UnlockableSkinIndex() const = 0;
    virtual void SetUnlockableSkinIndex(int value) = 0;
    // Differs by family: 1 in the default model, 0 in the ultimate one.
    virtual int UnlockableSkinIndexDefaultValue() const = 0;
    virtual std::string CurrentSkinName() const = 0;
    virtual void SetCurrentSkinName(std::string value) = 0;
};

}  // namespace corvane
