/*
 * Fits the UI around what the publisher SDK draws: lifts a stretched area above the banner and
 * tells the SDK how high on screen the cross-promotion tile belongs. Both run in LateUpdate, the
 * first only when its remembered inputs differ, the second each frame until the view is disabled.
 */
#include "game/ui/ad_views.h"

#include <cmath>

#include "platform/core/fields.h"
#include "platform/core/world.h"
#include "platform/sdk/publisher_sdk.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace stumbrix {

void BannerSafeArea::LateUpdate() {
    // The canvas is measured again only when the banner or anything the layout reads changed.
    const float fraction = platform::PublisherSdk::Of(world()).BannerHeightFraction();
    const platform::Vec2 screen = world().GetSystem<platform::UiSystem>().ScreenSize();
    if (fraction == seenFraction_ && screen == seenScreen_ &&
        platform::ui_layout::Epoch() == seenEpoch_)
        return;
    auto& rect = platform::RectOf(gameObject());
    auto* canvas = rect.RootCanvas();
    float height = canvas ? canvas->Size().y : 0;
    float inset = fraction * height;
    // Shifts under half a unit are ignored. A fraction of 0.1 on a canvas 1920 high gives 192; the
    // initial -1 lets even a zero inset be applied once.
    if (std::abs(inset - applied_) >= 0.5f) {
        applied_ = inset;
        rect.Stretch({0, inset}, {0, 0});
    }
    seenFraction_ = fraction;
    seenScreen_ = screen;
    // Read after Stretch, so a layout change made above is not taken for a new one next frame.
    seenEpoch_ = platform::ui_layout::Epoch();
}

void CrossPromoView::Start() {
    if (!anchor) return;
    auto& rect = platform::RectOf(gameObject());
    auto* parent = rect.ParentRect();
    platform::Vec2 local;
    if (!parent || !parent->ScreenToLocal(anchor->ScreenCenter(), local)) return;
    // Anchored positions count from the anchor point inside the parent's rectangle.
    platform::ScreenRect area = parent->Rect();
    // With area.y -500, height 1000 and an anchor minimum of 0.5, the anchor point is at 0, so a
    // local y of 120 stays 120.
    rect.SetAnchoredY(local.y - (area.y + rect.AnchorMin().y * area.height));
}

void CrossPromoView::LateUpdate() {
    platform::PublisherSdk::Of(world()).SetCrossPromoScreenY(
        platform::RectOf(gameObject()).ScreenCenter().y);
}

void CrossPromoView::OnDisable() {
    platform::PublisherSdk::Of(world()).SetCrossPromoScreenY(std::nullopt);
}

void CrossPromoView::Describe(platform::Fields<CrossPromoView> f) {
    f.Field("anchor", &CrossPromoView::anchor);
}

}  // namespace stumbrix
