#include "game/ui/ad_views.h"

#include <cmath>

#include "platform/core/world.h"
#include "platform/sdk/publisher_sdk.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace stumbrix {

void BannerSafeArea::LateUpdate() {
    auto& rect = platform::RectOf(gameObject());
    auto* canvas = rect.RootCanvas();
    float height = canvas ? canvas->Size().y : 0;
    float inset = platform::PublisherSdk::Of(world()).BannerHeightFraction() * height;
    if (std::abs(inset - applied_) < 0.5f) return;
    applied_ = inset;
    rect.Stretch({0, inset}, {0, 0});
}

void CrossPromoView::Start() {
    if (!anchor) return;
    auto& rect = platform::RectOf(gameObject());
    auto* parent = rect.ParentRect();
    platform::Vec2 local;
    if (!parent || !parent->ScreenToLocal(anchor->ScreenCenter(), local)) return;
    // Anchored positions count from the anchor point inside the parent's rectangle.
    platform::ScreenRect area = parent->Rect();
    rect.SetAnchoredY(local.y - (area.y + rect.AnchorMin().y * area.height));
}

void CrossPromoView::LateUpdate() {
    platform::PublisherSdk::Of(world()).SetCrossPromoScreenY(
        platform::RectOf(gameObject()).ScreenCenter().y);
}

void CrossPromoView::OnDisable() {
    platform::PublisherSdk::Of(world()).SetCrossPromoScreenY(std::nullopt);
}

}  // namespace stumbrix
