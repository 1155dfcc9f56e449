#pragma once
// An image: a sprite (or a plain colour) drawn over the rectangle, stretched, nine-sliced or
// partly filled (progress bars, radial timers).

#include <memory>

#include "platform/ui/graphic.h"
#include "platform/ui/sprite.h"

namespace platform {

class Image : public Graphic {
public:
    static void Describe(Fields<Image> f);
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // Horizontal: Left = 0, Right = 1. Vertical: Bottom = 0, Top = 1.
    // Radial360: Bottom = 0, Right = 1, Top = 2, Left = 3 (where the fill starts).
    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    // Scales sliced borders (1: border pixels are canvas units / sprite pixelsPerUnit).
    float pixelsPerUnitMultiplier = 1;

    float FillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);  // clamped to 0..1
    void SetSprite(std::shared_ptr<Sprite> s) { sprite = std::move(s); }

    void Populate(std::vector<UiQuad>& out) const override;

private:
    void PopulateSimple(const ScreenRect& r, std::vector<UiQuad>& out) const;
    void PopulateSliced(const ScreenRect& r, std::vector<UiQuad>& out) const;
    void PopulateFilled(const ScreenRect& r, std::vector<UiQuad>& out) const;
    float fillAmount_ = 1;
};

}  // namespace platform
