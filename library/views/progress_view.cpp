/*
 * Maps a progress between 0 and 1 onto a bar and an optional percentage label. The full extent is
 * measured once, in Initialize, and UpdateProgress scales it to a target that is set at once or
 * tweened. Bar and label run on separate tweens, and both are killed at the start of each update,
 * so the latest call wins. The label can work without a bar.
 */
#include "library/views/progress_view.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/world.h"
#include "platform/tween/tween_engine.h"
#include "platform/tween/tween_promise.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace corvane::views {

using platform::Promise;

void ProgressView::Awake() {
    Initialize();
}

void ProgressView::Initialize() {
    // Without a fill the flag stays false, so a fill assigned later is still measured by the next
    // UpdateProgress. After that the extent is fixed.
    if (initialized_ || !fill) return;
    initialized_ = true;
    image_ = fill->gameObject().GetComponent<platform::Image>();
    if (mode == Modes::Fill) {
        // A bar authored empty fills its whole image; one authored part-filled, up to that part.
        fullWidth_ = image_ && image_->FillAmount() > 0 ? image_->FillAmount() : 1;
    } else {
        auto* parent = fill->ParentRect();
        fullWidth_ = parent ? parent->Width() : fill->Width();
    }
}

// For example, 0.125 gives 12% and 0.375 gives 38%.
std::string ProgressView::GetText(float progress) const {
    // Halves go to even: the default rounding mode of nearbyint.
    return std::to_string(static_cast<int>(std::nearbyint(progress * 100.0f))) + "%";
}

void ProgressView::ShowText(float value) {
    if (text) text->SetText(GetText(value));
}

void ProgressView::SetBar(float value) {
    if (!fill) return;
    if (mode == Modes::Fill) {
        if (image_) image_->SetFillAmount(value);
    } else {
        fill->SetSizeWithCurrentAnchors(platform::RectTransform::Axis::Horizontal, value);
    }
}

Promise<> ProgressView::UpdateProgress(float progress, bool instantly, bool ignoreMinimum) {
    Initialize();
    progress = std::clamp(progress, 0.0f, 1.0f);
    if (tween_) tween_->Kill();
    if (textTween_) textTween_->Kill();
    tween_.reset();
    textTween_.reset();
    auto& engine = world().GetSystem<platform::TweenEngine>();

    if (text) {
        if (instantly) {
            ShowText(progress);
            oldProgress_ = progress;
        } else {
            platform::Ref<ProgressView> self(this);
            textTween_ = engine.To<float>([this] { return oldProgress_; },
                                          [this](float v) {
                                              // Tracks the value on display, so an update that
                                              // interrupts this one counts on from there.
                                              oldProgress_ = v;
                                              ShowText(v);
                                          },
                                          progress, duration);
            if (ease != platform::Ease::Unset) textTween_->SetEase(ease);
            textTween_->SetTarget(this);
        }
    }

    // With no bar the promise resolves at once, even while the label is still counting.
    if (!fill) return Promise<>::Resolved();
    // The minimum is in the target's own unit: a width in Size mode, a fill amount in Fill mode.
    // The lowest float makes the max below a no-op.
    float floor = ignoreMinimum ? std::numeric_limits<float>::lowest() : minimum;
    float target;
    float current;
    if (mode == Modes::Fill) {
        target = std::max(progress * fullWidth_, floor);
        current = image_ ? image_->FillAmount() : 0;
    } else {
        float scale = fill->transform().LocalScale().x;
        // Dividing by the local scale cancels it out on screen: full width 200, progress 0.25 and
        // scale 0.5 give a width of 100, drawn as 50. A zero scale counts as 1 to avoid dividing
        // by zero.
        target = std::max(progress * fullWidth_ / (scale != 0 ? scale : 1), floor);
        current = fill->Width();
    }
    if (instantly) {
        SetBar(target);
        return Promise<>::Resolved();
    }
    tween_ = engine.To<float>([current]() mutable { return current; },
                              [this](float v) { SetBar(v); }, target, duration);
    if (ease != platform::Ease::Unset) tween_->SetEase(ease);
    tween_->SetTarget(this);
    return platform::WhenDone(tween_);
}

void LevelProgressView::OnUpdateCurrentLevel(int level) {
    if (currentLevelText) currentLevelText->SetText(std::to_string(level));
    if (nextLevelText) nextLevelText->SetText(std::to_string(level + 1));
}

}  // namespace corvane::views
