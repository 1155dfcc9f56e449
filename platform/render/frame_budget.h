#pragma once
// Keeps frames within their time on a slow GPU. When whole frames run over the budget, the 3D
// pass is drawn at a lower internal resolution and stretched over the window, then the lighting
// steps down through the quality levels; when frames run well under it for a while, they come
// back a step at a time. The UI is always drawn at the window's full size. No GL here: the
// renderer asks for the scale and the quality drop of the current step.
//
// Hysteresis: a step down needs a few slow frames among the last kWindow, a step up a long run of
// frames well under the budget (longer each time a step up had to be taken back soon), and every
// change waits kSettleFrames before the next, so the picture never flickers between two sizes.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

class FrameBudget {
public:
    struct Step {
        float scale;      // of the 3D pass's width and height
        int qualityDrop;  // levels below the chosen quality level
    };
    // From full to the cheapest: resolution first (most of a software rasteriser's frame is
    // per pixel), then the lighting.
    static constexpr std::array<Step, 6> kSteps{
        {{1.0f, 0}, {0.85f, 0}, {0.72f, 0}, {0.72f, 1}, {0.6f, 1}, {0.5f, 2}}};
    // The lighting never steps below this level (Low: one shadow tap, no highlights), so a slow
    // machine keeps its shadows.
    static constexpr int kLowestQualityLevel = 1;
    static constexpr double kDefaultBudgetMs = 1000.0 / 60.0;
    static constexpr int kWindow = 30;
    static constexpr int kSlowFramesToStepDown = 3;
    static constexpr double kSlowFraction = 0.9;  // of the budget: a frame this long is slow
    static constexpr double kCalmFraction = 0.6;  // one this short leaves room for a step up
    static constexpr int kSettleFrames = 20;
    static constexpr int kCalmFramesToStepUp = 120;
    static constexpr int kMostCalmFramesToStepUp = 1920;

    // Adapting (the default for play), or pinned at a scale (1: full size, the lighting as the
    // quality level sets it).
    void Adapt();
    void Pin(float scale);
    bool Pinned() const { return pinned_.has_value(); }
    void SetBudgetMs(double ms) { budgetMs_ = ms; }
    double BudgetMs() const { return budgetMs_; }

    // A whole frame's time (tick, draw, swap; no pacing sleep).
    void NoteFrame(double milliseconds);
    float Scale() const;
    int QualityDrop() const;
    int StepIndex() const { return step_; }
    // The quality level to draw at, given the one chosen.
    int QualityLevel(int chosen) const;

    // How a run wants it: adapting, or pinned at a scale.
    struct Choice {
        bool adapt = true;
        float scale = 1;
    };
    // "auto", "off" (pinned at full size) or a scale from 0.5 to 1; nullopt for anything else.
    static std::optional<Choice> Parse(const std::string& text);
    void Choose(const Choice& choice);

private:
    std::array<double, kWindow> recent_{};
    int64_t frames_ = 0;
    int step_ = 0;
    int sinceChange_ = 0;
    int sinceStepUp_ = 1 << 30;
    int calm_ = 0;
    int calmNeeded_ = kCalmFramesToStepUp;
    double budgetMs_ = kDefaultBudgetMs;
    std::optional<float> pinned_;
};

}  // namespace platform
