/*
 * Sizes and places canvases on the screen and works out the group state that applies to an object.
 * An enabled canvas is registered with the UiSystem, which also supplies the screen size. The
 * scaler turns that size into one factor, and the canvas size, matrix and Transform are all
 * derived from it, so they agree with each other.
 */
#include "platform/ui/canvas.h"

#include <cmath>

#include "platform/core/fields.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace platform {

void Canvas::OnEnable() {
    RectOf(gameObject());
    world().GetSystem<UiSystem>().AddCanvas(this);
}

void Canvas::OnDisable() {
    // Looked up with a null check, so disabling does nothing more when the world has no UiSystem.
    if (auto* ui = world().FindSystem<UiSystem>()) ui->RemoveCanvas(this);
}

Vec2 Canvas::ScreenSize() const {
    return world().GetSystem<UiSystem>().ScreenSize();
}

float Canvas::ScaleFactor() const {
    auto* scaler = GetComponent<CanvasScaler>();
    return scaler && scaler->Enabled() ? scaler->ScaleFactorFor(ScreenSize()) : 1.0f;
}

Vec2 Canvas::Size() const {
    float s = ScaleFactor();
    // A factor of zero or less counts as 1 here, which keeps the division valid.
    return ScreenSize() / (s > 0 ? s : 1.0f);
}

bool Canvas::IsRootCanvas() const {
    for (const Transform* t = transform().Parent(); t; t = t->Parent())
        if (t->gameObject().GetComponent<Canvas>()) return false;
    return true;
}

Mat4 Canvas::CanvasToScreenMatrix() const {
    Vec2 screen = ScreenSize();
    float s = ScaleFactor();
    return Mat4::TRS({screen.x * 0.5f, screen.y * 0.5f, 0}, Quat::Identity(), {s, s, 1});
}

void Canvas::WriteTransform() const {
    // A nested canvas keeps its own Transform, since its place comes from the tree above it.
    if (!IsRootCanvas()) return;
    Vec2 screen = ScreenSize();
    float s = ScaleFactor();
    Vec3 p{screen.x * 0.5f, screen.y * 0.5f, 0};
    Transform& t = transform();
    // Written only on a difference, so a canvas on an unchanged screen leaves its Transform alone.
    if (t.LocalPosition() != p) t.SetLocalPosition(p);
    if (t.LocalScale() != Vec3{s, s, s}) t.SetLocalScale({s, s, s});
}

float CanvasScaler::ScaleFactorFor(Vec2 screen) const {
    if (scaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
    // The logarithms below need positive ratios.
    if (screen.x <= 0 || screen.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0)
        return 1;
    float logW = std::log2(screen.x / referenceResolution.x);
    float logH = std::log2(screen.y / referenceResolution.y);
    float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Compares the two width-to-height shapes without dividing. A 1920x1080 screen against a
    // 1080x1920 reference is wider, so height decides and the factor is 1080 / 1920 = 0.5625; by
    // width it would be about 1.78.
    if (matchHeightWhenWider && screen.x * referenceResolution.y > screen.y * referenceResolution.x)
        match = 1;
    // Blending exponents makes doubling and halving cancel out: a width ratio of 2 and a height
    // ratio of 0.5 at match 0.5 give 1, where a plain average would give 1.25.
    return std::exp2(logW + (logH - logW) * match);
}

GroupState GroupStateOf(const GameObject& go) {
    GroupState state;
    // Starts at the object itself, so its own groups count too. Alphas multiply, 0.5 under 0.5
    // giving 0.25, while one false flag on the way up is enough to clear that flag.
    for (const Transform* t = &go.transform(); t; t = t->Parent()) {
        bool stop = false;
        // Asked by every button every frame: no list built per object.
        for (const auto& c : t->gameObject().Components()) {
            if (c->IsDestroyed()) continue;
            auto* g = ComponentCast<CanvasGroup>(c.get());
            if (!g || !g->Enabled()) continue;
            state.alpha *= g->alpha;
            state.interactable = state.interactable && g->interactable;
            state.blocksRaycasts = state.blocksRaycasts && g->blocksRaycasts;
            // Only ends the climb after this object; its remaining groups are still applied.
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) break;
    }
    return state;
}

void Canvas::Describe(Fields<Canvas> f) {
    f.Field("sortOrder", &Canvas::sortOrder);
}

void CanvasScaler::Describe(Fields<CanvasScaler> f) {
    f.Enum("scaleMode", &CanvasScaler::scaleMode,
           {{"ConstantPixelSize", ScaleMode::ConstantPixelSize},
            {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize}});
    f.Field("referenceResolution", &CanvasScaler::referenceResolution);
    f.Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
    f.Field("matchHeightWhenWider", &CanvasScaler::matchHeightWhenWider);
    f.Field("scaleFactor", &CanvasScaler::scaleFactor);
}

void CanvasGroup::Describe(Fields<CanvasGroup> f) {
    f.Field("alpha", &CanvasGroup::alpha);
    f.Field("interactable", &CanvasGroup::interactable);
    f.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    f.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

}  // namespace platform
