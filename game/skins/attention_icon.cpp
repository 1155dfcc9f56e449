/*
 * Keeps one stored mark for a skin the player was shown but did not put on, and draws it as a
 * pulsing badge. Hub signals drive the controller, which writes the mark to the data model and
 * raises Change only when it flips. The views turn that event into a tween. Because the event
 * carries only later changes, a view also asks Show() when it starts, when it is enabled and when
 * its own switch is set.
 */
#include "game/skins/attention_icon.h"

#include "game/flow/settings.h"
#include "game/flow/signals.h"
#include "library/levelmanagement/level_signals.h"
#include "library/persistence/data_model.h"
#include "platform/di/container.h"
#include "platform/tween/tween_engine.h"

namespace stumbrix {

void AttentionIconController::Inject(platform::di::Container& container) {
    dataModel_ = &container.Resolve<corvane::DataModel>();
    if (auto* settings = container.TryResolve<Settings>())
        hideAfterLevels_ = settings->hideAttentionAfterLevelStarts;
    auto& hub = container.Signals();
    hub.Subscribe<SkinPresentedSignal>(
        *this, [this](const SkinPresentedSignal& s) { OnSkinPresented(s); });
    hub.Subscribe<SkinPanelCloseSignal>(*this, [this] { SetHasNewSkins(false); });
    hub.Subscribe<ActivateSkinSignal>(*this, [this](const ActivateSkinSignal& s) {
        if (Show() && s.skinModel && s.skinModel->name == LastNewSkin()) SetHasNewSkins(false);
    });
    hub.Subscribe<corvane::LevelFinishedSignal>(*this, [this] {
        if (!Show()) return;
        // With a limit of 3, finishes store 1 and 2, and the third clears both the mark and the
        // count. Without Settings the limit stays 0, so the first finish already clears it.
        int levels = dataModel_->LevelsStartedSinceAttentionIcon() + 1;
        dataModel_->SetLevelsStartedSinceAttentionIcon(levels);
        if (levels >= hideAfterLevels_) {
            dataModel_->SetLevelsStartedSinceAttentionIcon(0);
            SetHasNewSkins(false);
        }
    });
}

bool AttentionIconController::Show() const {
    return dataModel_ && dataModel_->HasNewSkins();
}
std::string AttentionIconController::LastNewSkin() const {
    return dataModel_ ? dataModel_->LastNewSkin() : std::string();
}
int AttentionIconController::LastNewSkinType() const {
    return dataModel_ ? dataModel_->LastNewSkinType() : -1;
}

SkinType AttentionIconController::GetSkinType(const SkinRecord& skin) {
    return skin && skin->IsUltimate() ? SkinType::Ultimate : SkinType::Classic;
}

void AttentionIconController::SetHasNewSkins(bool value) {
    // The count restarts even when the mark is already up, so a second new skin gets the full
    // number of levels; listeners hear nothing in that case.
    if (value) dataModel_->SetLevelsStartedSinceAttentionIcon(0);
    if (dataModel_->HasNewSkins() == value) return;
    dataModel_->SetHasNewSkins(value);
    Change(value);
}

void AttentionIconController::Remember(const SkinRecord& skin) {
    SetHasNewSkins(true);
    dataModel_->SetLastNewSkin(skin->name);
    dataModel_->SetLastNewSkinType(static_cast<int>(GetSkinType(skin)));
}

void AttentionIconController::OnSkinPresented(const SkinPresentedSignal& s) {
    if (!s.skinModel) return;
    if (GetSkinType(s.skinModel) == SkinType::Ultimate) {
        // An ultimate skin is marked whenever it is not worn, unlocked or not; a classic one must
        // also be unlocked, so a rejected one leaves no mark.
        if (!s.IsActivated) Remember(s.skinModel);
        return;
    }
    if (s.IsUnlocked && !s.IsActivated) Remember(s.skinModel);
}

void AttentionIconView::Inject(platform::di::Container& container) {
    controller_ = container.TryResolve<AttentionIconController>();
}

void AttentionIconView::Start() {
    if (!controller_ || subscribed_) return;
    subscription_ = controller_->Change.Add([this](bool mark) { Apply(mark); });
    subscribed_ = true;
    Apply(controller_->Show());
}

void AttentionIconView::OnEnable() {
    if (controller_) Apply(controller_->Show());
}

void AttentionIconView::OnDestroy() {
    if (controller_ && subscribed_) controller_->Change.Remove(subscription_);
    subscribed_ = false;
}

void AttentionIconView::SetShow(bool value) {
    show = value;
    if (controller_) Apply(controller_->Show());
}

void AttentionIconView::Apply(bool mark) {
    bool visible = mark && show;
    auto& tweens = world().GetSystem<platform::TweenEngine>();
    // The pulse loops forever, so it must be killed first, or it would go on scaling a badge that
    // has just been hidden.
    tweens.KillTarget(&transform());
    shown_ = visible;
    if (!visible) {
        transform().SetLocalScale({0, 0, 0});
        return;
    }
    // A steady pulse draws the eye without hiding what is under it.
    transform().SetLocalScale({1, 1, 1});
    tweens.Scale(transform(), {1.18f, 1.18f, 1.18f}, 0.45f)
        ->SetEase(platform::Ease::InOutSine)
        ->SetLoops(-1, platform::LoopType::Yoyo);
}

}  // namespace stumbrix
