#pragma once
// The skin selection panel opened from the main screen: a page per family (the classic one
// here), each a scrolling two-column grid of the catalogue filled item by item while the panel
// opens. Tapping an unlocked skin wears it at once, a locked one wiggles its lock, the worn one
// closes the panel.

#include <optional>
#include <string>
#include <vector>

#include "game/skins/skin_managers.h"
#include "library/events/event.h"
#include "library/feedback/feedback_object.h"
#include "platform/core/object.h"

namespace platform {
class Button;
class Image;
class Text;
class RectTransform;
class ScrollRect;
class GridLayoutGroup;
}  // namespace platform
namespace corvane::screens {
class ScreenController;
}

namespace stumbrix {

class AttentionIconController;
class AbstractSkinSelectionPanelView;

struct ClosePanelSignal {};
struct TabClickSignal {
    int Order = 0;
};

struct SkinSelectionSettings {
    std::string abstractSkinListItemViewTemplate = "ui/skin_list_item";
    float snapAtVelocity = 40;
    float animationDuration = 0.5f;
};

class AbstractSkinListItemView : public platform::Component {
public:
    enum class States { Unset = 0, Unlocked = 1, Selected = 2, Locked = 3 };

    void Inject(platform::di::Container& container) override;
    void Start() override;
    void OnDestroy() override;
    // Stores the record and shows it at once.
    void SetSkinModel(const SkinRecord& skin, AbstractSkinSelectionPanelView* page);
    virtual void UpdateView(bool instantly);
    void PlayLockWiggle();
    void Destruct();

    States CurrentState = States::Unset;
    int ViewIndex = -1;
    SkinRecord SkinModel;

    // Authored.
    platform::Color backgroundLockedColor = platform::Color::FromHex("#5A5F80");
    platform::Color counterLockedColor = platform::Color::FromHex("#C8CCE0");
    platform::Color nameTextLockedColor = platform::Color::FromHex("#C8CCE0");
    platform::Color nameBackgroundLockedColor = platform::Color::FromHex("#3C4060");
    platform::Image* BackgroundImage = nullptr;
    platform::Image* SelectedImage = nullptr;
    platform::Image* LockedImage = nullptr;
    platform::Image* OutfitImage = nullptr;
    platform::Text* counterText = nullptr;
    platform::Text* nameText = nullptr;
    platform::Image* nameBackground = nullptr;
    platform::Button* button = nullptr;
    platform::Transform* attentionIconPosition = nullptr;

protected:
    virtual void SetSkin(const SkinRecord& skin);
    void SetState(States state, bool instantly);
    void SetSelected(bool selected, bool instantly);
    void SetLocked(bool locked, bool instantly);

    platform::di::Container* container_ = nullptr;
    AbstractSkinSelectionPanelView* page_ = nullptr;
    platform::Color counterDefaultColor = platform::Color::White();
    platform::Color SelectedColor = platform::Color::White();
    platform::Color lockedColor_ = platform::Color::White();
    platform::Color nameTextUnlockedColor = platform::Color::White();
    platform::Color nameBackgroundUnlockedColor = platform::Color::White();
    bool captured_ = false;
};

class ClassicSkinListItemView : public AbstractSkinListItemView {};

// A legendary skin: one declined earlier shows bright with a "watch a video" label while a video
// can be shown, and the label comes and goes with the video's availability.
class UltimateSkinListItemView : public AbstractSkinListItemView {
public:
    void Inject(platform::di::Container& container) override;
    void UpdateView(bool instantly) override;
    bool IsRvLabelShown() const;

    platform::GameObject* rvLabel = nullptr;  // authored
};

class AbstractSkinSelectionPanelView : public platform::Component,
                                       public corvane::feedback::IFeedbackObject {
public:
    void Inject(platform::di::Container& container) override;
    void Update() override;

    platform::Promise<> Populate();
    platform::Promise<> CancelPopulate();
    void TrySnapToRelevantSkin(bool animate);
    void EnableScroll(bool enable = true);
    void Unload();
    std::string ProgressText() const;
    virtual bool HasActiveSkin() const = 0;
    virtual bool HasNewSkin() const = 0;
    virtual bool IsSkinNew(const SkinRecord& skin) const = 0;
    virtual void OnSkinClicked(const SkinRecord& skin);
    const std::vector<AbstractSkinListItemView*>& Items() const { return skinListItems; }
    bool IsPopulated() const { return isPopulated; }
    ISkinManager& SkinManager() const { return *skinManager_; }
    // The row the scroll position rests on, as the first item's index of that row.
    static int SnapIndex(float contentY, float itemHeight, float spacing, int itemCount);

    // Authored.
    platform::RectTransform* Content = nullptr;
    platform::ScrollRect* scrollRect = nullptr;

protected:
    virtual AbstractSkinListItemView* CreateListItem(const SkinRecord& skin) = 0;
    // An item made from the template under Content, showing the skin; none on a broken template.
    AbstractSkinListItemView* MakeListItem(const std::string& itemTemplate, const SkinRecord& skin);
    virtual void Clear();
    void PopulateAt(int index);
    void SnapTo(AbstractSkinListItemView& item, bool animate);

    platform::di::Container* container_ = nullptr;
    ISkinManager* skinManager_ = nullptr;
    SkinSelectionSettings settings;
    std::vector<AbstractSkinListItemView*> skinListItems;
    bool hasSnapped = false, isPopulating = false, isPopulated = false;
    bool hasPopulatedActiveSkin = false, hasPopulatedNewSkin = false;
    std::optional<platform::Promise<>> cancelPopulatePromise;
};

class ClassicSkinSelectionPanelView : public AbstractSkinSelectionPanelView {
public:
    void Inject(platform::di::Container& container) override;
    bool HasActiveSkin() const override;
    bool HasNewSkin() const override;
    bool IsSkinNew(const SkinRecord& skin) const override;

protected:
    AbstractSkinListItemView* CreateListItem(const SkinRecord& skin) override;

private:
    AttentionIconController* attention_ = nullptr;
};

// The legendary page: a tap on a skin declined earlier opens the offer screen for it, so it can
// be taken with a video; any other tap is the page's usual answer.
class UltimateSkinSelectionPanelView : public AbstractSkinSelectionPanelView {
public:
    void Inject(platform::di::Container& container) override;
    bool HasActiveSkin() const override;
    bool HasNewSkin() const override;
    bool IsSkinNew(const SkinRecord& skin) const override;
    void OnSkinClicked(const SkinRecord& skin) override;
    bool IsOfferOpen() const { return offerOpen_; }

protected:
    AbstractSkinListItemView* CreateListItem(const SkinRecord& skin) override;

private:
    AttentionIconController* attention_ = nullptr;
    IUltimateSkinManager* ultimate_ = nullptr;
    bool offerOpen_ = false;
};

// A page's tab: a tap shows that page.
class SkinTabView : public platform::Component {
public:
    void Inject(platform::di::Container& container) override;
    void Start() override;
    void ActivateTab(bool active, bool instantly);
    bool IsTabActive() const { return active_; }

    // Authored.
    bool isLeft = true;
    platform::Button* button = nullptr;
    platform::Image* background = nullptr;
    platform::Text* label = nullptr;
    platform::Color activeColour = platform::Color::FromHex("#6C63FF");
    platform::Color inactiveColour = platform::Color::FromHex("#D9D6F2");
    platform::Color activeTextColour = platform::Color::White();
    platform::Color inactiveTextColour = platform::Color::FromHex("#6C6F99");

protected:
    platform::di::Container* container_ = nullptr;
    bool active_ = false;
};

// The legendary family's tab, only where the cohort offers that family.
class UltimateSkinTabView : public SkinTabView {
public:
    void Inject(platform::di::Container& container) override;
};

class SkinSelectionController : public platform::Component {
public:
    void Inject(platform::di::Container& container) override;
    void Start() override;
    void TryOpenPanel();
    platform::Promise<> TryClosePanel(bool instantly);
    bool IsPanelOpen() const { return isPanelOpen_; }
    bool IsAnimating() const { return isAnimating_; }

    corvane::Event<bool> TogglePanel;  // opening (true) or closing (false)

    // Authored.
    platform::Button* openButton = nullptr;
    platform::Button* confirmButton = nullptr;
    platform::GameObject* panel = nullptr;
    platform::Text* progressText = nullptr;
    std::vector<AbstractSkinSelectionPanelView*> panels;
    std::vector<SkinTabView*> tabViews;
    platform::RectTransform* panelContentTransform = nullptr;  // the pages side by side
    corvane::screens::ScreenController* screen = nullptr;      // the main screen it belongs to

    // Slides the pages to the one at `order` and marks its tab.
    void ActivateTab(int order, bool instantly);
    int ActiveTab() const { return activeTab_; }
    // x of the pages' strip that centres page `order`.
    static float TabX(float panelWidth, float leftMargin, float spacing, int order);

private:
    void ActivateRelevantTab();
    int activeTab_ = 0;
    platform::di::Container* container_ = nullptr;
    bool isPanelOpen_ = false;
    bool isAnimating_ = false;
    bool isScreenOpen_ = false;
};

}  // namespace stumbrix
