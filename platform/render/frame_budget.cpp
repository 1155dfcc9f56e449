/*
 * Chooses how large and how richly lit the 3D pass is from measured frame times. NoteFrame moves
 * step_ along kSteps, and the getters translate that step into a scale and a quality level. A
 * pinned scale overrides the steps and stops the measuring.
 */
#include "platform/render/frame_budget.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

void FrameBudget::Adapt() {
    pinned_.reset();
}

void FrameBudget::Pin(float scale) {
    // Limits the scale to 0.5..1; step_ returns to 0 so that a later Adapt() starts from full
    // size.
    pinned_ = std::clamp(scale, kSteps.back().scale, 1.0f);
    step_ = 0;
    sinceChange_ = calm_ = 0;
}

void FrameBudget::Choose(const Choice& choice) {
    if (choice.adapt)
        Adapt();
    else
        Pin(choice.scale);
}

void FrameBudget::NoteFrame(double milliseconds) {
    if (pinned_) return;
    recent_[static_cast<size_t>(frames_ % kWindow)] = milliseconds;
    ++frames_;
    ++sinceChange_;
    ++sinceStepUp_;
    // At a 16.67 ms budget, frames under 10 ms extend the run and any other restarts it.
    calm_ = milliseconds < kCalmFraction * budgetMs_ ? calm_ + 1 : 0;
    // Frames of the old step still fill the window just after a change.
    if (sinceChange_ < kSettleFrames) return;
    const int64_t seen = std::min<int64_t>(frames_, kWindow);
    int slow = 0;
    for (int64_t i = 0; i < seen; ++i)
        slow += recent_[static_cast<size_t>(i)] > kSlowFraction * budgetMs_ ? 1 : 0;
    const int last = static_cast<int>(kSteps.size()) - 1;
    if (slow >= kSlowFramesToStepDown && step_ < last) {
        // A step up taken back soon was a step too far: wait longer before the next one.
        if (sinceStepUp_ < 4 * kCalmFramesToStepUp)
            calmNeeded_ = std::min(calmNeeded_ * 2, kMostCalmFramesToStepUp);
        ++step_;
        sinceChange_ = calm_ = 0;
        recent_.fill(0);
        frames_ = 0;
        return;
    }
    if (calm_ >= calmNeeded_ && step_ > 0) {
        --step_;
        sinceChange_ = calm_ = sinceStepUp_ = 0;
        recent_.fill(0);
        frames_ = 0;
    }
}

float FrameBudget::Scale() const {
    return pinned_ ? *pinned_ : kSteps[static_cast<size_t>(step_)].scale;
}

int FrameBudget::QualityDrop() const {
    return pinned_ ? 0 : kSteps[static_cast<size_t>(step_)].qualityDrop;
}

int FrameBudget::QualityLevel(int chosen) const {
    const int drop = QualityDrop();
    // A level already at or below the floor must return here, or the max would raise 0 to 1.
    if (drop == 0 || chosen <= kLowestQualityLevel) return chosen;
    return std::max(kLowestQualityLevel, chosen - drop);
}

std::optional<FrameBudget::Choice> FrameBudget::Parse(const std::string& text) {
    if (text == "auto") return Choice{true, 1};
    if (text == "off") return Choice{false, 1};
    char* end = nullptr;
    const float scale = std::strtof(text.c_str(), &end);
    // The whole text must be a number: "0.8x" fails, and empty text needs its own test.
    if (text.empty() || end != text.c_str() + text.size()) return std::nullopt;
    // The negated form also rejects NaN.
    if (!(scale >= kSteps.back().scale && scale <= 1.0f)) return std::nullopt;
    return Choice{false, scale};
}

}  // namespace platform
