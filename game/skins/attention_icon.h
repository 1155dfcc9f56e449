#pragma once
// The "something new" badge: a skin the player got without wearing it is marked until they look
// at the skins, wear that skin, or finish a set number of levels. The mark, the skin and its
// family are stored; every badge follows the controller.

#include <string>

#include "game/skins/skin_managers.h"
#include "library/events/event.h"
#include "platform/core/object.h"

namespace corvane {
class DataModel;
}

namespace stumbrix {

enum class SkinType { Classic = 0, Ultimate = 1 };

class AttentionIconController : public platform::Component {
public:
    void Inject(platform::di::Container& container) override;

    corvane::Event<bool> Change;
    bool Show() const;
    std::string LastNewSkin() const;
    int LastNewSkinType() const;
    static SkinType GetSkinType(const SkinRecord& skin);
    void SetHasNewSkins(bool value);

private:
    void OnSkinPresented(const SkinPresentedSignal& s);
    void Remember(const SkinRecord& skin);
    corvane::DataModel* dataModel_ = nullptr;
    int hideAfterLevels_ = 0;
};

// One badge (on the skin panel's button, on a new skin's list item): it pulses while the
// controller's mark is set and its own `show` allows it.
class AttentionIconView : public platform::Component {
public:
    void Inject(platform::di::Container& container) override;
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;
    bool IsShown() const { return shown_; }
    void SetShow(bool show);
    bool show = true;

private:
    void Apply(bool mark);
    AttentionIconController* controller_ = nullptr;
    corvane::Event<bool>::Id subscription_ = 0;
    bool subscribed_ = false;
    bool shown_ = false;
};

}  // namespace stumbrix
