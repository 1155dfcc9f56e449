/*
 * Drives the skin selection panel: a controller opens and closes it, pages fill a grid with skins,
 * tabs switch pages, and list items draw one skin as locked, unlocked or selected. Opening starts
 * a fill on the pages, waits until each reports enough to show, then picks a tab, scales the panel
 * up and scrolls to the skin that matters. Taps travel from item to page to skin manager, and
 * items redraw when the activate and unlock signals arrive. Panel, tabs and pages talk through
 * signals and sibling indices. Much of the work runs in promise callbacks, which check that their
 * owner still exists before touching it.
 */
#include "game/skins/skin_selection.h"

#include <cmath>
#include <cstdio>

#include "game/flow/ab_test_controller.h"
#include "game/flow/screen_ids.h"
#include "game/flow/settings.h"
#include "game/flow/signals.h"
#include "game/monetisation/pellow_mixel_mediator.h"
#include "game/skins/attention_icon.h"
#include "game/skins/ultimate_character_screen.h"
#include "game/sound/sound_controller.h"
#include "game/ui/screens.h"
#include "library/feedback/feedback_controller.h"
#include "library/persistence/data_model.h"
#include "library/screens/screen_controller.h"
#include "library/screens/screen_waits.h"
#include "platform/core/log.h"
#include "platform/di/container.h"
#include "platform/input/input.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"

namespace stumbrix {

using platform::Color;
using platform::Promise;

namespace {

platform::TweenEngine& Tweens(platform::Component& c) {
    return c.world().GetSystem<platform::TweenEngine>();
}

// The graphic itself is the tween's target, so a new colour change first stops the one still
// running on it and the two don't fight over the colour. A null graphic is skipped, which lets
// callers pass optional images straight in.
void TweenColour(platform::Component& owner, platform::Graphic* g, Color to, float duration) {
    if (!g) return;
    Tweens(owner).KillTarget(g);
    Tweens(owner)
        .ToColor([g] { return g->GetColor(); }, [g](Color c) { g->SetColor(c); }, to, duration)
        ->SetTarget(g);
}

// An image fading in (active at once) or out (inactive at the end).
void FadeActive(platform::Component& owner, platform::Image* image, bool active, Color full,
                bool instantly) {
    if (!image) return;
    Tweens(owner).KillTarget(image);
    // The full colour is set even when hiding, so an image whose fade was cut off halfway isn't
    // left half transparent for its next showing.
    if (instantly) {
        image->gameObject().SetActive(active);
        image->SetColor(full);
        return;
    }
    if (active) {
        image->gameObject().SetActive(true);
        // Starts from the image's own colour at zero alpha, so just the opacity changes during the
        // 0.2 second fade.
        image->SetColor({full.r, full.g, full.b, 0});
        TweenColour(owner, image, full, 0.2f);
    } else {
        platform::Image* target = image;
        Tweens(owner)
            .ToColor([target] { return target->GetColor(); },
                     [target](Color c) { target->SetColor(c); }, {full.r, full.g, full.b, 0}, 0.2f)
            ->SetTarget(target)
            ->OnComplete([target, full] {
                // The object is switched off first and then gets its full colour back, so the
                // restored colour isn't seen and a later instant showing starts opaque.
                target->gameObject().SetActive(false);
                target->SetColor(full);
            });
    }
}

}  // namespace

// ---- List item ----

void AbstractSkinListItemView::Inject(platform::di::Container& container) {
    container_ = &container;
    auto& hub = container.Signals();
    // An activation redraws the item whatever skin the signal carries, because the skin that was
    // selected before has to lose its mark as well. An unlock concerns one skin, so that handler
    // compares names first.
    hub.Subscribe<ActivateSkinSignal>(*this, [this](const ActivateSkinSignal&) {
        if (SkinModel) UpdateView(false);
    });
    hub.Subscribe<UnlockSkinSignal>(*this, [this](const UnlockSkinSignal& s) {
        if (SkinModel && s.skinModel && s.skinModel->name == SkinModel->name) UpdateView(false);
    });
}

void AbstractSkinListItemView::Start() {
    if (button)
        button->onClick.AddListener([this] {
            // After Destruct or OnDestroy the page is null, so a late click does nothing.
            if (page_ && SkinModel) page_->OnSkinClicked(SkinModel);
        });
}

void AbstractSkinListItemView::OnDestroy() {
    page_ = nullptr;
}

void AbstractSkinListItemView::SetSkinModel(const SkinRecord& skin,
                                            AbstractSkinSelectionPanelView* page) {
    // The authored colours are read once, before the first UpdateView tints anything. Reading them
    // again on a reused item could record the locked tint as the default, and unlocking would then
    // have no right colour to return to.
    if (!captured_) {
        if (counterText) counterDefaultColor = counterText->GetColor();
        if (SelectedImage) SelectedColor = SelectedImage->GetColor();
        if (LockedImage) lockedColor_ = LockedImage->GetColor();
        if (nameText) nameTextUnlockedColor = nameText->GetColor();
        if (nameBackground) nameBackgroundUnlockedColor = nameBackground->GetColor();
        captured_ = true;
    }
    // Page and record must be in place before the two calls below: SetSkin asks the page whether
    // the skin is new, and UpdateView returns early if either is missing.
    page_ = page;
    SkinModel = skin;
    SetSkin(skin);
    UpdateView(true);
}

void AbstractSkinListItemView::SetSkin(const SkinRecord& skin) {
    if (OutfitImage) OutfitImage->SetSprite(skin ? skin->selectionSprite : nullptr);
    if (nameText) nameText->SetText(skin ? skin->Title() : std::string());
    // Past this point the skin is the newly won one and gets the attention badge. Children already
    // under the anchor are destroyed first, so setting the skin again doesn't stack badges.
    if (!skin || !attentionIconPosition || !page_ || !page_->IsSkinNew(skin)) return;
    for (platform::Transform* child : attentionIconPosition->Children())
        world().Destroy(&child->gameObject());
    const std::string& badge = container_->Resolve<Settings>().attentionIconViewTemplate;
    try {
        platform::GameObject* icon = container_->Instantiate(badge, attentionIconPosition);
        if (auto* rt = icon->GetComponent<platform::RectTransform>())
            rt->SetAnchoredPosition({0, 0});
    } catch (const std::exception& e) {
        // A badge template that can't be made costs the item its badge and a log entry, while the
        // skin itself is still shown.
        platform::Log::Error(*this, "attention icon \"" + badge + "\": " + e.what());
    }
}

// Asks the page's manager afresh instead of trusting the signal that triggered it. Locked is
// tested before active, so a skin the manager reports as both is drawn locked. The counter shows
// the place in the grid, not the unlock order: the item at sibling index 4 reads "5", while
// ViewIndex keeps the order number, or -1 if there is none.
void AbstractSkinListItemView::UpdateView(bool instantly) {
    if (!page_ || !SkinModel) return;
    auto [locked, order] = page_->SkinManager().GetSkinLockStatus(SkinModel);
    States state = locked                                         ? States::Locked
                   : page_->SkinManager().IsSkinActive(SkinModel) ? States::Selected
                                                                  : States::Unlocked;
    SetState(state, instantly);
    ViewIndex = order;
    if (counterText) counterText->SetText(std::to_string(transform().GetSiblingIndex() + 1));
}

void AbstractSkinListItemView::SetState(States state, bool instantly) {
    // Signals often redraw items whose state hasn't changed; leaving here keeps their fades and
    // scaling from starting over. The new state is stored before the tweens finish, so the page
    // can read CurrentState at once.
    if (state == CurrentState) return;
    CurrentState = state;
    // Both parts are applied on a change of state, so going from Locked to Selected removes the
    // lock and adds the mark in one step.
    SetSelected(state == States::Selected, instantly);
    SetLocked(state == States::Locked, instantly);
}

void AbstractSkinListItemView::SetSelected(bool selected, bool instantly) {
    // The outfit picture grows to 1.1 when there is one, leaving the frame and texts at their
    // size; without a picture the whole item is scaled.
    platform::Transform& scaled = OutfitImage ? OutfitImage->transform() : transform();
    Tweens(*this).KillTarget(&scaled);
    FadeActive(*this, SelectedImage, selected, SelectedColor, instantly);
    float scale = selected ? 1.1f : 1.0f;
    if (instantly)
        scaled.SetLocalScale({scale, scale, scale});
    else
        Tweens(*this).Scale(scaled, {scale, scale, scale}, 0.2f);
}

void AbstractSkinListItemView::SetLocked(bool locked, bool instantly) {
    FadeActive(*this, LockedImage, locked, lockedColor_, instantly);
    Color background = locked ? backgroundLockedColor : Color::White();
    // A black tint turns the outfit into a silhouette while locked; white lets the sprite show its
    // own colours again.
    Color outfit = locked ? Color{0, 0, 0, 1} : Color::White();
    if (instantly) {
        if (BackgroundImage) BackgroundImage->SetColor(background);
        if (OutfitImage) OutfitImage->SetColor(outfit);
        if (counterText) counterText->SetColor(locked ? counterLockedColor : counterDefaultColor);
    } else {
        TweenColour(*this, BackgroundImage, background, 0.2f);
        TweenColour(*this, OutfitImage, outfit, 0.2f);
    }
    if (nameText) nameText->SetColor(locked ? nameTextLockedColor : nameTextUnlockedColor);
    if (nameBackground)
        nameBackground->SetColor(locked ? nameBackgroundLockedColor : nameBackgroundUnlockedColor);
}

void AbstractSkinListItemView::PlayLockWiggle() {
    if (LockedImage) {
        platform::Transform& lock = LockedImage->transform();
        // Ends a shake still running on this lock before starting another, so quick taps don't add
        // their shakes together.
        Tweens(*this).KillTarget(&lock, true);
        Tweens(*this).ShakeScale(lock, 0.8f, 0.5f, 7, 60, true);
    }
    // Outside the image check on purpose of order: an item without a lock picture still gives the
    // sound as its answer to the tap.
    SoundController::TryPlay("UISkinLocked");
}

void AbstractSkinListItemView::Destruct() {
    // The sprite and record are let go before the object is destroyed, so the item no longer
    // refers to the catalogue's data. With the record empty, the signal handlers also skip this
    // item.
    if (OutfitImage) OutfitImage->SetSprite(nullptr);
    SkinModel.reset();
    page_ = nullptr;
    world().Destroy(&gameObject());
}

// ---- Page ----

void AbstractSkinSelectionPanelView::Inject(platform::di::Container& container) {
    container_ = &container;
    // Starts as already snapped, so the grid stays put until a touch in Update arms the next snap.
    hasSnapped = true;
}

std::string AbstractSkinSelectionPanelView::ProgressText() const {
    if (!skinManager_) return {};
    auto [unlocked, count] = skinManager_->GetUnlockedSkinsAmount();
    char text[32];
    // Pads the unlocked count to two digits: 3 of 24 gives "03/24", and 12 of 24 gives "12/24".
    std::snprintf(text, sizeof text, "%02d/%d", unlocked, count);
    return text;
}

// Starts a fill unless one is done or under way, and resolves once enough is built to open the
// panel, which may be well before the last skin. Without a manager, or when a fill already ran or
// is running, the wait is skipped. Either way scrolling is then turned off and the grid put back
// to its top; the panel controller turns scrolling on after its opening animation.
Promise<> AbstractSkinSelectionPanelView::Populate() {
    platform::Ref<AbstractSkinSelectionPanelView> self(this);
    Promise<> ready = Promise<>::Resolved();
    if (!isPopulated && !isPopulating && skinManager_) {
        // A page emptied by a cancelled population starts over, each skin shown once.
        Clear();
        // Set before the asynchronous load, so a second call made while it is pending doesn't
        // begin another fill.
        isPopulating = true;
        ready = skinManager_->Load()
                    .Then([self] {
                        if (self) self->PopulateAt(0);
                    })
                    .Then([self] {
                        return corvane::screens::WaitUntil(
                            [self] {
                                // A destroyed page ends the wait. Otherwise the wait is for the
                                // skin the panel will scroll to: the new one first, then the
                                // active one. A page with neither waits for its first items.
                                if (!self) return true;
                                if (self->HasNewSkin()) return self->hasPopulatedNewSkin;
                                if (self->HasActiveSkin()) return self->hasPopulatedActiveSkin;
                                // A catalogue of 6 waits for 6 items and one of 40 for 10. The
                                // isPopulated test covers skins that yielded no item, where the
                                // list ends shorter than the wanted number.
                                int want = std::min(self->skinManager_->SkinCount(), 10);
                                return self->isPopulated ||
                                       static_cast<int>(self->skinListItems.size()) >= want;
                            },
                            self.Get());
                    })
                    .Catch([self](const std::exception_ptr& e) {
                        if (!self) return;
                        // isPopulated is still false here, so a later Populate tries the load
                        // again.
                        self->isPopulating = false;
                        platform::Log::Error(*self.Get(),
                                             "the page stays empty: " + platform::ErrorMessage(e));
                    });
    }
    return ready.Then([self] {
        if (!self) return;
        self->EnableScroll(false);
        if (self->Content) self->Content->SetAnchoredPosition({0, 0});
    });
}

// Builds one item, then calls itself with the next index through a promise until the index reaches
// the catalogue size. A skin without a record or without an item is left out and the index still
// moves on, so positions in skinListItems need not match catalogue indices.
void AbstractSkinSelectionPanelView::PopulateAt(int index) {
    if (!skinManager_ || index >= skinManager_->SkinCount()) {
        isPopulating = false;
        isPopulated = true;
        return;
    }
    platform::Ref<AbstractSkinSelectionPanelView> self(this);
    skinManager_->LoadSkinAtIndex(index)
        .Then([self, index](const SkinRecord& skin) {
            if (!self) return Promise<>::Resolved();
            if (skin)
                if (AbstractSkinListItemView* item = self->CreateListItem(skin)) {
                    self->skinListItems.push_back(item);
                    if (item->CurrentState == AbstractSkinListItemView::States::Selected)
                        self->hasPopulatedActiveSkin = true;
                    if (self->IsSkinNew(skin)) self->hasPopulatedNewSkin = true;
                }
            // Cancellation is checked after the item is added, so a fill stops between items and
            // not inside one. The flags go back to unfilled, which makes the next Populate start
            // from the beginning.
            if (self->cancelPopulatePromise) {
                self->isPopulating = self->isPopulated = false;
                self->hasPopulatedActiveSkin = self->hasPopulatedNewSkin = false;
                // The promise is copied out and the member emptied before resolving, because
                // resolving can run the waiting code, which should find no cancellation pending.
                Promise<> cancel = *self->cancelPopulatePromise;
                self->cancelPopulatePromise.reset();
                cancel.Resolve();
                return Promise<>::Resolved();
            }
            // One skin per frame: the panel opens while the grid fills.
            return corvane::screens::WaitFrames(1, self.Get()).Then([self, index] {
                if (self) self->PopulateAt(index + 1);
            });
        })
        .Catch([self](const std::exception_ptr& e) {
            if (!self) return;
            self->isPopulating = false;
            // A failed skin ends the fill but counts as populated, so the page keeps the items it
            // has, and the wait in Populate can finish when it's counting items.
            self->isPopulated = true;
            platform::Log::Error(*self.Get(), platform::ErrorMessage(e));
        })
        .Done();
}

// Asks the running fill to stop and returns the promise that PopulateAt resolves when it does.
// Callers that ask while a request is pending share the same promise; with no fill running there's
// nothing to wait for.
Promise<> AbstractSkinSelectionPanelView::CancelPopulate() {
    if (!isPopulating) return Promise<>::Resolved();
    if (!cancelPopulatePromise) cancelPopulatePromise = Promise<>();
    return *cancelPopulatePromise;
}

void AbstractSkinSelectionPanelView::EnableScroll(bool enable) {
    if (scrollRect) scrollRect->SetEnabled(enable);
}

void AbstractSkinSelectionPanelView::Clear() {
    // Items that were already destroyed, for example along with their parent, are skipped, since
    // their objects must not be destroyed twice.
    for (AbstractSkinListItemView* item : skinListItems)
        if (item && !item->IsDestroyed()) item->Destruct();
    skinListItems.clear();
    isPopulated = hasPopulatedActiveSkin = hasPopulatedNewSkin = false;
}

void AbstractSkinSelectionPanelView::Unload() {
    // Items go first: they drop their sprites and records before the manager is told to unload.
    Clear();
    if (skinManager_) skinManager_->Unload();
}

// Finds the first item of the row at the scroll offset, in a grid of two columns. With items 200
// high and spacing 20, an offset of 450 gives 450 / 220, rounded down to row 2, so index 4; with
// just 4 items it is held to index 3. The sign of the offset doesn't matter, and an empty list
// gives -1.
int AbstractSkinSelectionPanelView::SnapIndex(float contentY, float itemHeight, float spacing,
                                              int itemCount) {
    if (itemCount <= 0) return -1;
    int row = static_cast<int>(std::floor(std::fabs(contentY) / (itemHeight + spacing)));
    return std::min(2 * row, itemCount - 1);
}

void AbstractSkinSelectionPanelView::SnapTo(AbstractSkinListItemView& item, bool animate) {
    if (!Content) return;
    // Leftover scroll speed and an earlier snap would both go on moving the content, so they're
    // stopped before the new position is set.
    if (scrollRect) scrollRect->StopMovement();
    Tweens(*this).KillTarget(Content);
    auto* rt = item.gameObject().GetComponent<platform::RectTransform>();
    auto* grid = Content->gameObject().GetComponent<platform::GridLayoutGroup>();
    if (!rt) return;
    float top = grid ? grid->padding.top : 0;
    // Turns the item's position, which is negative going down, into a scroll offset. With local y
    // -550, top padding 10 and height 200, this gives 440, and the next line gives 330. An item in
    // the top row at -110 comes out below zero and is held at 0, so the grid isn't pulled past its
    // start.
    float y = -rt->transform().LocalPosition().y - top - rt->Height() * 0.5f;
    y = std::max(0.0f, y - rt->Height() * 0.5f - top);
    if (!animate) {
        Content->SetAnchoredPosition({0, y});
        return;
    }
    platform::RectTransform* content = Content;
    Tweens(*this)
        .To<platform::Vec2>([content] { return content->AnchoredPosition(); },
                            [content](platform::Vec2 v) { content->SetAnchoredPosition(v); },
                            {0, y}, settings.animationDuration)
        ->SetTarget(content);
}

void AbstractSkinSelectionPanelView::Update() {
    // Snapping measures the first item, so an empty page has nothing to work with.
    if (!Content || skinListItems.empty()) return;
    if (world().GetSystem<platform::Input>().TouchCount() > 0) {
        // A finger on the screen arms the next snap and stops one in progress, so the grid follows
        // the touch instead of pulling against it.
        hasSnapped = false;
        Tweens(*this).KillTarget(Content);
        return;
    }
    // Scrolling is off while the panel opens, which also keeps snapping out of that animation.
    if (hasSnapped || !scrollRect || !scrollRect->Enabled()) return;
    // Waits for the fling to slow to the configured speed; snapping earlier would cut the player's
    // scroll short.
    if (std::fabs(scrollRect->Velocity().y) > settings.snapAtVelocity) return;
    auto* first = skinListItems.front()->gameObject().GetComponent<platform::RectTransform>();
    auto* grid = Content->gameObject().GetComponent<platform::GridLayoutGroup>();
    if (!first) return;
    int index = SnapIndex(Content->AnchoredPosition().y, first->Height(),
                          grid ? grid->spacing.y : 0, static_cast<int>(skinListItems.size()));
    if (index >= 0) SnapTo(*skinListItems[static_cast<size_t>(index)], true);
    // One snap per touch: without this the snap would restart each frame and the content would
    // keep being reset.
    hasSnapped = true;
}

// Scrolls to the first item that matches. While the page has a new skin, the selected one isn't
// considered, even if the new skin's item isn't found.
void AbstractSkinSelectionPanelView::TrySnapToRelevantSkin(bool animate) {
    for (AbstractSkinListItemView* item : skinListItems) {
        bool relevant = HasNewSkin()
                            ? IsSkinNew(item->SkinModel)
                            : HasActiveSkin() &&
                                  item->CurrentState == AbstractSkinListItemView::States::Selected;
        if (relevant) {
            SnapTo(*item, animate);
            return;
        }
    }
}

void AbstractSkinSelectionPanelView::OnSkinClicked(const SkinRecord& skin) {
    if (auto* feedback = container_->TryResolve<corvane::feedback::FeedbackController>())
        feedback->Feedback(*this, platform::haptics::HapticTypes::MediumImpact);
    // Tapping the skin already worn counts as a confirmation and closes the panel. This goes
    // through a signal, since the page holds no reference to the controller that listens for it.
    if (skinManager_->IsSkinActive(skin)) {
        container_->Signals().TryFire(ClosePanelSignal{});
        return;
    }
    // A locked skin answers with a wiggle on its item and leaves the current skin unchanged.
    if (skinManager_->GetSkinLockStatus(skin).first) {
        for (AbstractSkinListItemView* item : skinListItems)
            if (item->SkinModel == skin) item->PlayLockWiggle();
        return;
    }
    skinManager_->TryActivateSkin(skin);
}

void ClassicSkinSelectionPanelView::Inject(platform::di::Container& container) {
    AbstractSkinSelectionPanelView::Inject(container);
    // The manager is optional: without it Populate builds nothing and ProgressText is empty.
    skinManager_ = container.TryResolve<IClassicSkinManager>();
    attention_ = container.TryResolve<AttentionIconController>();
}

// Without a data model the classic page counts as the active one, while the ultimate page answers
// no in that case. The two answers are opposite, so one page claims the current skin.
bool ClassicSkinSelectionPanelView::HasActiveSkin() const {
    auto* data = container_->TryResolve<corvane::DataModel>();
    return !data || !data->IsCurrentSkinUltimate();
}

// Needs the attention icon to be showing and the last new skin to be of this family. IsSkinNew
// compares just the name, so it relies on callers for the rest.
bool ClassicSkinSelectionPanelView::HasNewSkin() const {
    return attention_ && attention_->Show() &&
           attention_->LastNewSkinType() == static_cast<int>(SkinType::Classic);
}

bool ClassicSkinSelectionPanelView::IsSkinNew(const SkinRecord& skin) const {
    return attention_ && skin && attention_->LastNewSkin() == skin->name;
}

// Makes an item under Content and hands it its skin. Returns null when Content is missing, the
// template can't be made or its root has no item view; PopulateAt then leaves that skin out and
// carries on.
AbstractSkinListItemView* AbstractSkinSelectionPanelView::MakeListItem(
    const std::string& itemTemplate, const SkinRecord& skin) {
    if (!Content) return nullptr;
    try {
        platform::GameObject* made = container_->Instantiate(itemTemplate, &Content->transform());
        auto* item = made->GetComponent<AbstractSkinListItemView>();
        if (!item) {
            platform::Log::Error(*this, itemTemplate + " has no skin list item view at its root");
            // The object already sits in the grid, so it's removed again; otherwise it would take
            // up a cell without showing a skin.
            world().Destroy(made);
            return nullptr;
        }
        item->SetSkinModel(skin, this);
        return item;
    } catch (const std::exception& e) {
        platform::Log::Error(*this, e.what());
        return nullptr;
    }
}

AbstractSkinListItemView* ClassicSkinSelectionPanelView::CreateListItem(const SkinRecord& skin) {
    return MakeListItem(settings.abstractSkinListItemViewTemplate, skin);
}

// ---- Legendary page and item ----

void UltimateSkinListItemView::Inject(platform::di::Container& container) {
    AbstractSkinListItemView::Inject(container);
    if (rvLabel) rvLabel->SetActive(false);
    // Whether a skin can be had for a video may change once a video has loaded, so the item is
    // drawn again then.
    container.Signals().Subscribe<RvLoadedSignal>(*this, [this](const RvLoadedSignal&) {
        if (SkinModel) UpdateView(false);
    });
}

bool UltimateSkinListItemView::IsRvLabelShown() const {
    return rvLabel && rvLabel->ActiveSelf();
}

// The video offer is tested before the lock, so a skin on offer is drawn as Unlocked even if the
// manager still reports it as locked. CurrentState is therefore no proof of ownership here, and
// OnSkinClicked asks the manager instead. Skins not on offer follow the base drawing, with the
// label hidden.
void UltimateSkinListItemView::UpdateView(bool instantly) {
    if (!page_ || !SkinModel) return;
    auto* manager = container_->TryResolve<IUltimateSkinManager>();
    if (manager && manager->IsSkinUnlockableWithRv(SkinModel)) {
        // Bright and open: a video away, not locked away.
        SetState(States::Unlocked, instantly);
        if (rvLabel) rvLabel->SetActive(true);
        if (counterText) counterText->SetText(std::to_string(transform().GetSiblingIndex() + 1));
        return;
    }
    AbstractSkinListItemView::UpdateView(instantly);
    if (rvLabel) rvLabel->SetActive(false);
}

void UltimateSkinSelectionPanelView::Inject(platform::di::Container& container) {
    AbstractSkinSelectionPanelView::Inject(container);
    // Kept under its own type next to skinManager_ for the questions about videos, which the
    // general interface doesn't have.
    ultimate_ = container.TryResolve<IUltimateSkinManager>();
    skinManager_ = ultimate_;
    attention_ = container.TryResolve<AttentionIconController>();
}

bool UltimateSkinSelectionPanelView::HasActiveSkin() const {
    auto* data = container_->TryResolve<corvane::DataModel>();
    return data && data->IsCurrentSkinUltimate();
}

bool UltimateSkinSelectionPanelView::HasNewSkin() const {
    return attention_ && attention_->Show() &&
           attention_->LastNewSkinType() == static_cast<int>(SkinType::Ultimate);
}

bool UltimateSkinSelectionPanelView::IsSkinNew(const SkinRecord& skin) const {
    return attention_ && skin && attention_->LastNewSkin() == skin->name;
}

AbstractSkinListItemView* UltimateSkinSelectionPanelView::CreateListItem(const SkinRecord& skin) {
    return MakeListItem(container_->Resolve<Settings>().ultimateSkinListItemViewTemplate, skin);
}

// A skin on offer for a video opens the offer screen in place of the usual tap handling. The steps
// run in order: overlay in, offer in, offer out, overlay out, then a redraw of the tapped item if
// the video was used.
void UltimateSkinSelectionPanelView::OnSkinClicked(const SkinRecord& skin) {
    if (!ultimate_ || !ultimate_->IsSkinUnlockableWithRv(skin)) {
        AbstractSkinSelectionPanelView::OnSkinClicked(skin);
        return;
    }
    auto* offer = container_->TryResolve<UltimateCharacterScreenController>();
    // One offer at a time: taps made while it's open are ignored, so the overlay isn't toggled
    // twice.
    if (!offer || offerOpen_) return;
    offerOpen_ = true;
    auto* overlay =
        container_->TryResolve<corvane::screens::ScreenController>(screen_ids::kOverlayFade);
    // A missing screen counts as toggled at once, which makes the overlay optional without a
    // second version of the chain.
    auto toggle = [](corvane::screens::ScreenController* screen, bool show) {
        return screen ? screen->Toggle(show, false, 1) : Promise<>::Resolved();
    };
    platform::Ref<UltimateSkinSelectionPanelView> self(this);
    platform::Ref<UltimateCharacterScreenController> screen(offer);
    toggle(overlay, true)
        .Then([screen, skin, toggle] {
            if (!screen) return Promise<>::Resolved();
            // The offer must know its skin before it's shown.
            screen->SkinModel = skin;
            return toggle(screen.Get(), true);
        })
        .Then([screen, toggle] { return screen ? toggle(screen.Get(), false) : Promise<>(); })
        .Then([overlay, toggle] { return toggle(overlay, false); })
        .Then([self, screen, skin] {
            if (!self) return;
            if (screen && screen->WasRvUsed())
                for (AbstractSkinListItemView* item : self->skinListItems)
                    if (item->SkinModel == skin) item->UpdateView(false);
        })
        .Catch([self](const std::exception_ptr& e) {
            if (self) platform::Log::Error(*self.Get(), platform::ErrorMessage(e));
        })
        .Finally([self] {
            // Cleared after a failure too; otherwise one error would leave the flag set and block
            // further offers on this page.
            if (self) self.Get()->offerOpen_ = false;
        })
        .Done();
}

// ---- Tabs ----

void SkinTabView::Inject(platform::di::Container& container) {
    container_ = &container;
}

void SkinTabView::Start() {
    if (button)
        button->onClick.AddListener([this] {
            // A tab names itself by its place among its siblings, and the controller looks for the
            // page with the same sibling index. Tabs and pages must therefore be kept in the same
            // order in the scene.
            container_->Signals().TryFire(TabClickSignal{transform().GetSiblingIndex()});
        });
}

void SkinTabView::ActivateTab(bool active, bool instantly) {
    active_ = active;
    Color fill = active ? activeColour : inactiveColour;
    Color text = active ? activeTextColour : inactiveTextColour;
    if (instantly) {
        if (background) background->SetColor(fill);
        if (label) label->SetColor(text);
        return;
    }
    TweenColour(*this, background, fill, 0.2f);
    TweenColour(*this, label, text, 0.2f);
}

void UltimateSkinTabView::Inject(platform::di::Container& container) {
    SkinTabView::Inject(container);
    auto* ab = container.TryResolve<AbTestController>();
    // Without a test controller the tab stays visible; it's hidden when the controller is there
    // and says no.
    if (ab && !ab->ShowUltimateCharacters()) gameObject().SetActive(false);
}

// ---- Panel ----

void SkinSelectionController::Inject(platform::di::Container& container) {
    container_ = &container;
    isPanelOpen_ = panel && panel->ActiveSelf();
    auto& hub = container.Signals();
    hub.Subscribe<ClosePanelSignal>(*this, [this] {
        if (isPanelOpen_) TryClosePanel(false).Done();
    });
    hub.Subscribe<TabClickSignal>(*this, [this](const TabClickSignal& s) {
        if (isPanelOpen_) ActivateTab(s.Order, false);
    });
}

void SkinSelectionController::Start() {
    if (openButton) openButton->onClick.AddListener([this] { TryOpenPanel(); });
    if (confirmButton) confirmButton->onClick.AddListener([this] { TryClosePanel(false).Done(); });
    if (panel) {
        // Zero scale is the starting point of the opening animation, and inactive keeps the panel
        // out of the scene until then.
        panel->transform().SetLocalScale({0, 0, 0});
        panel->SetActive(false);
        isPanelOpen_ = false;
    }
    screen = gameObject().GetComponentInParent<corvane::screens::ScreenController>();
    // With no screen above it, the panel still works from its own buttons; just the hooks below
    // are left out.
    if (!screen) return;
    platform::Ref<SkinSelectionController> self(this);
    if (auto* main = dynamic_cast<MainScreenController*>(screen))
        TogglePanel.Add([self, main](bool open) {
            if (self) main->OnSkinPanelToggled(open);
        });
    // Part of the main screen: it closes with it, and its pages let go of their skins.
    screen->AddPreToggle([self](bool toggle, bool instantly) {
        if (!self) return;
        if (toggle)
            self->isScreenOpen_ = true;
        else
            self->TryClosePanel(instantly).Done();
    });
    screen->AddPostToggle([self](bool toggle, bool) {
        // Pages unload after the screen has closed, so skins don't vanish while it's still in
        // view. The flag limits this to a screen that was opened before, so a repeated closing
        // doesn't unload again.
        if (self && !toggle && self->isScreenOpen_) {
            self->isScreenOpen_ = false;
            for (auto* page : self->panels)
                if (page) page->Unload();
        }
    });
}

// Looks for a page with a new skin first, then for the page of the current skin, and falls back to
// the first entry. The tab is switched instantly because the panel is still at zero scale at this
// point.
void SkinSelectionController::ActivateRelevantTab() {
    AbstractSkinSelectionPanelView* relevant = nullptr;
    for (auto* page : panels)
        if (page && page->HasNewSkin()) {
            relevant = page;
            break;
        }
    if (!relevant)
        for (auto* page : panels)
            if (page && page->HasActiveSkin()) {
                relevant = page;
                break;
            }
    if (!relevant && !panels.empty()) relevant = panels.front();
    if (relevant) ActivateTab(relevant->transform().GetSiblingIndex(), true);
}

// Gives the strip's x that brings page `order` into view, one page width plus spacing further left
// per step. With width 1000, margin 20 and spacing 50, page 0 is at 520 and page 1 at -530.
float SkinSelectionController::TabX(float panelWidth, float leftMargin, float spacing, int order) {
    return panelWidth * 0.5f + leftMargin - (panelWidth + spacing) * static_cast<float>(order);
}

void SkinSelectionController::ActivateTab(int order, bool instantly) {
    activeTab_ = order;
    for (auto* page : panels)
        if (page && page->transform().GetSiblingIndex() == order && progressText) {
            // The scale read below is taken as the resting size, so an earlier pop has to be over
            // first. Reading it midway would make the text smaller with each quick tab change.
            Tweens(*this).KillTarget(&progressText->transform(), true);
            progressText->SetText(page->ProgressText());
            if (!instantly) {
                platform::Transform& t = progressText->transform();
                platform::Vec3 normal = t.LocalScale();
                t.SetLocalScale(normal * 0.5f);
                Tweens(*this).Scale(t, normal, 0.2f);
            }
        }
    if (panelContentTransform && panelContentTransform->transform().ChildCount() > 0) {
        auto* layout =
            panelContentTransform->gameObject().GetComponent<platform::HorizontalLayoutGroup>();
        auto* first = panelContentTransform->transform()
                          .GetChild(0)
                          ->gameObject()
                          .GetComponent<platform::RectTransform>();
        // The first page's width stands for the others, so the pages need to be equally wide for
        // the strip to line up.
        float width = first ? first->Width() : 0;
        float x =
            TabX(width, layout ? layout->padding.left : 0, layout ? layout->spacing : 0, order);
        platform::RectTransform* strip = panelContentTransform;
        Tweens(*this).KillTarget(strip);
        if (instantly)
            strip->SetAnchoredX(x);
        else
            Tweens(*this)
                .To<float>([strip] { return strip->AnchoredPosition().x; },
                           [strip](float v) { strip->SetAnchoredX(v); }, x, 0.2f)
                ->SetTarget(strip);
    }
    for (auto* tab : tabViews)
        if (tab) tab->ActivateTab(tab->transform().GetSiblingIndex() == order, instantly);
}

void SkinSelectionController::TryOpenPanel() {
    // isAnimating_ also covers the closing animation, so a tap during it doesn't reopen a panel
    // that's about to be switched off.
    if (isPanelOpen_ || isAnimating_ || !panel) return;
    panel->transform().SetLocalScale({0, 0, 0});
    panel->SetActive(true);
    // Both flags are set before the fills start. isAnimating_ stays on through filling and
    // opening, which is what TryClosePanel waits for.
    isPanelOpen_ = isAnimating_ = true;
    if (auto* mediator = container_->TryResolve<PellowMixelMediator>())
        mediator->ToggleShowCrossPromo(false);
    std::vector<Promise<>> fills;
    for (auto* page : panels)
        if (page) fills.push_back(page->Populate());
    platform::Ref<SkinSelectionController> self(this);
    Promise<>::All(fills)
        .Then([self] {
            if (!self) return Promise<>::Resolved();
            self->ActivateRelevantTab();
            self->TogglePanel(true);
            auto tween = Tweens(*self.Get()).Scale(self->panel->transform(), {1, 1, 1}, 0.2f);
            tween->SetEase(platform::Ease::OutExpo);
            // Waits as long as the scale tween lasts, so scrolling comes on when the panel has
            // reached full size.
            return corvane::screens::WaitSeconds(0.2f, true, self.Get());
        })
        .Then([self] {
            if (!self) return Promise<>::Resolved();
            self->isAnimating_ = false;
            for (auto* page : self->panels)
                if (page) page->EnableScroll(true);
            // Snapping reads item positions, so the grid gets a frame to lay itself out before the
            // next step.
            return corvane::screens::WaitFrames(1, self.Get());
        })
        .Then([self] {
            if (!self) return;
            for (auto* page : self->panels)
                if (page) page->TrySnapToRelevantSkin(false);
        })
        .Done();
}

// Closes in steps: wait for an opening to finish, stop the fills, shrink, switch off. The returned
// promise follows the whole sequence, and a panel that isn't open resolves at once.
Promise<> SkinSelectionController::TryClosePanel(bool instantly) {
    if (!isPanelOpen_) return Promise<>::Resolved();
    container_->Signals().TryFire(SkinPanelCloseSignal{});
    // Cleared before the wait, so a second close request returns immediately and tab clicks are
    // ignored from here on.
    isPanelOpen_ = false;
    platform::Ref<SkinSelectionController> self(this);
    return corvane::screens::WaitUntil([self] { return !self || !self->isAnimating_; }, this)
        .Then([self] {
            std::vector<Promise<>> cancels;
            // The fills are stopped before the panel goes away, so they don't go on adding items
            // to a hidden grid.
            if (self)
                for (auto* page : self->panels)
                    if (page) cancels.push_back(page->CancelPopulate());
            return Promise<>::All(cancels);
        })
        .Then([self, instantly] {
            if (!self) return Promise<>::Resolved();
            self->isAnimating_ = true;
            if (auto* mediator = self->container_->TryResolve<PellowMixelMediator>())
                mediator->ToggleShowCrossPromo(true);
            if (instantly) return Promise<>::Resolved();
            self->TogglePanel(false);
            Tweens(*self.Get())
                .Scale(self->panel->transform(), {0, 0, 0}, 0.2f)
                ->SetEase(platform::Ease::InBack);
            return corvane::screens::WaitSeconds(0.2f, true, self.Get());
        })
        .Then([self, instantly] {
            if (!self) return;
            // Listeners hear of an animated closing before the shrink begins; an instant closing
            // skipped that step, so they're told here, once in either case.
            if (instantly) self->TogglePanel(false);
            self->panel->transform().SetLocalScale({0, 0, 0});
            self->panel->SetActive(false);
            self->isAnimating_ = false;
        });
}

}  // namespace stumbrix
