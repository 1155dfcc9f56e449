/*
 * Draws the player's way through a world as a bar between two icons, and runs the short screen
 * that plays it. The view stores no progress: fractions are worked out from the world controller's
 * counts at each call. The screen puts the bar one level back before showing and moves it to the
 * present count afterwards, so a win has to be counted before the screen opens. What follows the
 * showing is one promise chain, ending in the base class's post-toggle.
 */
#include "game/world/world_progress_view.h"

#include <algorithm>

#include "game/flow/settings.h"
#include "game/sound/sound_controller.h"
#include "game/world/world_controller.h"
#include "library/screens/screen_element_controller.h"
#include "library/screens/screen_waits.h"
#include "library/views/progress_view.h"
#include "platform/core/fields.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/tween/tween_engine.h"
#include "platform/tween/tween_promise.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprite.h"
#include "platform/ui/text.h"

namespace stumbrix {

using platform::Promise;

void WorldProgressView::Inject(platform::di::Container& container) {
    worldController_ = container.TryResolve<IWorldController>();
}

// The bar's place before the latest win: with 3 of 5 levels completed it is 2 / 5 = 0.4. A count
// of 0 would give -1 and is held at 0; a size of at least 1 rules out dividing by zero.
float WorldProgressView::PreviousProgress() const {
    if (!worldController_) return 0;
    int size = std::max(worldController_->LevelsInCurrentWorld(), 1);
    return static_cast<float>(std::max(worldController_->LevelsCompletedSinceNewWorld() - 1, 0)) /
           static_cast<float>(size);
}

float WorldProgressView::CurrentProgress() const {
    if (!worldController_) return 0;
    int size = std::max(worldController_->LevelsInCurrentWorld(), 1);
    return static_cast<float>(worldController_->LevelsCompletedSinceNewWorld()) /
           static_cast<float>(size);
}

// A sprite that isn't found leaves the picture already on the icon, but the world's colour is
// applied either way.
void WorldProgressView::ShowIcon(platform::Image* icon, const WorldStylingModel& world) {
    if (!icon) return;
    if (auto sprite = platform::Sprites::Get(world.icon.sprite)) icon->SetSprite(sprite);
    icon->SetColor(world.icon.color);
}

void WorldProgressView::UpdateIconsAndLabels() {
    if (!worldController_) return;
    const WorldStylingModel& current = worldController_->CurrentWorldStyle();
    const WorldStylingModel& next = worldController_->NextWorldStyle();
    ShowIcon(worldStart, current);
    ShowIcon(worldEnd, next);
    if (worldStartText) worldStartText->SetText(current.Title());
    if (worldEndText) worldEndText->SetText(next.Title());
}

void WorldProgressView::SetToCurrent(bool ignoreMinimum) {
    if (progressView) progressView->UpdateProgress(CurrentProgress(), true, ignoreMinimum).Done();
}

void WorldProgressView::SetToLast(bool ignoreMinimum) {
    if (progressView) progressView->UpdateProgress(PreviousProgress(), true, ignoreMinimum).Done();
}

void WorldProgressView::SetTo(float progress) {
    if (progressView) progressView->UpdateProgress(progress, true, false).Done();
}

Promise<> WorldProgressView::UpdateTo(float endProgress) {
    if (!progressView) return Promise<>::Resolved();
    return progressView->UpdateProgress(endProgress, false, false);
}

// The bar is first put at the start, then the second update's promise is returned, so callers wait
// for the move only. A missing bar gives a resolved promise, and the caller's chain goes on.
Promise<> WorldProgressView::UpdateFromTo(float start, float end) {
    if (!progressView) return Promise<>::Resolved();
    progressView->UpdateProgress(start, true, true).Done();
    return progressView->UpdateProgress(end, false, false);
}

// When the last win finished a world, the stored count is already back at 0, so both ends are 0
// for the new world.
Promise<> WorldProgressView::UpdateToCurrent() {
    return UpdateFromTo(PreviousProgress(), CurrentProgress());
}

// Works on a temporary copy, so the real icon keeps its size and colour. Both tweens and the wait
// last 2 seconds, and the copy is destroyed when the wait ends; a change to one length must be
// made to all three.
Promise<> WorldProgressView::PlayContinueAnimation() {
    if (!worldEnd) return Promise<>::Resolved();
    platform::GameObject& source = worldEnd->gameObject();
    // A copy over the icon, on top of everything in the view.
    platform::GameObject* copy = world().CreateObject(source.Name() + " Burst", &transform());
    auto* rect = copy->AddComponent<platform::RectTransform>();
    if (auto* from = source.GetComponent<platform::RectTransform>())
        rect->SetSizeDelta(from->Size());
    copy->transform().SetPosition(source.transform().Position());
    copy->transform().SetLocalScale(source.transform().LocalScale());
    auto* image = copy->AddComponent<platform::Image>();
    image->sprite = worldEnd->sprite;
    image->SetColor(worldEnd->GetColor());
    // The growing copy would otherwise catch touches meant for what lies under it.
    image->raycastTarget = false;

    auto& engine = world().GetSystem<platform::TweenEngine>();
    engine.Scale(copy->transform(), source.transform().LocalScale() * 3.0f, 2.0f)
        ->SetEase(platform::Ease::OutExpo);
    engine
        .To<float>([image] { return image->Alpha(); }, [image](float a) { image->SetAlpha(a); },
                   0.0f, 2.0f)
        ->SetTarget(copy);
    // The copy is a child of this view and may be gone before the wait ends, so the callback
    // checks a Ref instead of using the raw pointer.
    platform::Ref<platform::GameObject> ref(copy);
    return corvane::screens::WaitSeconds(2.0f, true, this).Then([ref] {
        if (auto* go = ref.Get()) go->world().Destroy(go);
    });
}

// ---- World progress screen ----

void WorldProgressScreenController::Inject(platform::di::Container& container) {
    ScreenController::Inject(container);
    container_ = &container;
}

platform::CanvasGroup* WorldProgressScreenController::Group() {
    auto* group = gameObject().GetComponent<platform::CanvasGroup>();
    return group ? group : gameObject().AddComponent<platform::CanvasGroup>();
}

// Only showing needs preparation; hiding goes straight to the base class. Icons, labels and bar
// are set before the base call, so the screen does not start out with an older state.
Promise<> WorldProgressScreenController::OnPreToggle(bool toggle, bool instantly) {
    if (toggle) {
        auto* worlds = container_->TryResolve<IWorldController>();
        if (worldProgressView) {
            worldProgressView->UpdateIconsAndLabels();
            worldProgressView->SetToLast(true);
            if (auto* element = worldProgressView->gameObject()
                                    .GetComponent<corvane::screens::ScreenElementController>())
                element->SetIsActive(worlds && worlds->ShowWorldProgression());
        }
        // The previous showing ended with a fade to 0; without this the screen would come up
        // invisible the next time.
        Group()->alpha = 1;
    }
    return ScreenController::OnPreToggle(toggle, instantly);
}

Promise<> WorldProgressScreenController::OnPostToggle(bool toggle, bool instantly) {
    if (!toggle) return ScreenController::OnPostToggle(toggle, instantly);
    const Settings* settings = container_->TryResolve<Settings>();
    float delay = settings ? settings->showWorldProgressAnimationDelay : 0;
    float stay = settings ? settings->showWorldProgressDuration : 0;
    float fade = settings ? settings->worldProgressFadeOutDuration : 0;
    // Later steps may run after the screen has been destroyed, so they hold a Ref and check it
    // before touching members.
    platform::Ref<WorldProgressScreenController> self(this);
    // The delay is split around the sound: with a delay of 1 second it plays at 0.5 and the bar
    // starts moving at 1.
    return corvane::screens::WaitSeconds(delay * 0.5f, true, this)
        .Then([] { SoundController::TryPlay("UIWorldReveal"); })
        .Then(
            [self, delay] { return corvane::screens::WaitSeconds(delay * 0.5f, true, self.Get()); })
        .Then([self] {
            if (!self || !self->worldProgressView) return Promise<>::Resolved();
            return self->worldProgressView->UpdateToCurrent();
        })
        .Then([self, stay] { return corvane::screens::WaitSeconds(stay, true, self.Get()); })
        .Then([self, fade] {
            if (!self) return Promise<>();
            platform::CanvasGroup* group = self->Group();
            auto& engine = self->world().GetSystem<platform::TweenEngine>();
            auto tween = engine.To<float>([group] { return group->alpha; },
                                          [group](float a) { group->alpha = a; }, 0.0f, fade);
            tween->SetTarget(self.Get());
            return platform::WhenDone(tween);
        })
        .Then([self, toggle, instantly] {
            if (!self) return Promise<>();
            // The qualified name calls the base version directly; an unqualified call would come
            // back to this override and start the sequence again.
            return self->ScreenController::OnPostToggle(toggle, instantly);
        });
}

void WorldProgressScreenController::Describe(platform::Fields<WorldProgressScreenController> f) {
    ScreenController::Describe(f);
    f.Field("worldProgressView", &WorldProgressScreenController::worldProgressView);
}

}  // namespace stumbrix
