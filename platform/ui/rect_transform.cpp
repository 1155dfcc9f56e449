/*
 * Derives rectangles from anchors, pivot and sizeDelta by recursing up the parents, and maps them
 * to screen pixels and back. A rectangle's place is stored twice, in anchoredPosition_ and in the
 * Transform, and written_ remembers what was last put into the Transform. Setters therefore keep
 * an order: Sync adopts an outside Transform move, the fields change, then WriteTransform stores
 * the new pivot place. Rect() caches inside a PassScope, and Assign signals the layout only when a
 * size input really changes, so equal writes keep the cache.
 */
#include "platform/ui/rect_transform.h"

#include "platform/core/fields.h"
#include "platform/ui/canvas.h"

namespace platform {

namespace {

bool IsRootCanvasObject(const GameObject& go) {
    auto* canvas = go.GetComponent<Canvas>();
    return canvas && canvas->IsRootCanvas();
}

Vec2 Mul(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}

// Rectangles are remembered only inside a pass (a layout, a draw, a hit test): a rectangle read
// there is kept until the layout epoch moves or the next pass begins (which also catches a new
// screen size).
int g_passDepth = 0;
uint64_t g_pass = 1;

}  // namespace

RectTransform::PassScope::PassScope() {
    // Only the outermost scope opens a new pass; nested ones share its number and so its cached
    // rectangles.
    if (g_passDepth++ == 0) ++g_pass;
}

RectTransform::PassScope::~PassScope() {
    --g_passDepth;
}

template <class T>
void RectTransform::Assign(T& field, const T& value) {
    if (field == value) return;
    field = value;
    ui_layout::Changed();
}

RectTransform& RectOf(GameObject& go) {
    if (auto* rt = go.GetComponent<RectTransform>()) return *rt;
    return *go.AddComponent<RectTransform>();
}

RectTransform* RectTransform::ParentRect() const {
    if (IsRootCanvasObject(gameObject())) return nullptr;
    Transform* parent = transform().Parent();
    return parent ? parent->gameObject().GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::RootCanvas() const {
    Canvas* found = nullptr;
    // The walk goes on past the first canvas it meets, so with nested canvases the topmost wins.
    for (const Transform* t = &transform(); t; t = t->Parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>()) found = c;
    return found;
}

ScreenRect RectTransform::Rect() const {
    if (g_passDepth > 0 && rectPass_ == g_pass && rectEpoch_ == ui_layout::Epoch()) return rect_;
    ScreenRect rect;
    if (auto* canvas = GetComponent<Canvas>(); canvas && canvas->IsRootCanvas()) {
        Vec2 size = canvas->Size();
        rect = {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
    } else {
        Vec2 parentSize{};
        if (RectTransform* parent = ParentRect()) parentSize = parent->Rect().Size();
        // A parent 800 wide, anchors 0 to 1 and sizeDelta -20 give 780; pivot 0.5 then puts the
        // left edge at -390. Without a parent rectangle sizeDelta alone is the size.
        Vec2 size = Mul(parentSize, anchorMax_ - anchorMin_) + sizeDelta_;
        rect = {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
    }
    if (g_passDepth > 0) {
        rect_ = rect;
        rectPass_ = g_pass;
        rectEpoch_ = ui_layout::Epoch();
    }
    return rect;
}

Vec2 RectTransform::AnchorReference() const {
    RectTransform* parent = ParentRect();
    if (!parent) return {};
    ScreenRect pr = parent->Rect();
    Vec2 frac = anchorMin_ + Mul(anchorMax_ - anchorMin_, pivot_);
    return pr.Min() + Mul(pr.Size(), frac);
}

void RectTransform::Sync() const {
    // Before the first write the Transform's position is not adopted; the first WriteTransform
    // replaces it.
    if (!hasWritten_ || IsRootCanvasObject(gameObject())) return;
    Vec3 lp = transform().LocalPosition();
    // A match means the Transform was not moved from outside, even if the parent has since been
    // resized. anchoredPosition_ then stands, and the next WriteTransform moves the pivot to suit
    // the new parent size.
    if (lp.x == written_.x && lp.y == written_.y) return;
    anchoredPosition_ = Vec2{lp.x, lp.y} - AnchorReference();
    written_ = {lp.x, lp.y};
}

void RectTransform::WriteTransform() const {
    if (IsRootCanvasObject(gameObject())) return;
    Sync();
    Vec2 p = AnchorReference() + anchoredPosition_;
    Vec3 lp = transform().LocalPosition();
    if (!hasWritten_ || lp.x != p.x || lp.y != p.y) transform().SetLocalPosition({p.x, p.y, lp.z});
    written_ = p;
    hasWritten_ = true;
}

Vec2 RectTransform::AnchoredPosition() const {
    Sync();
    return anchoredPosition_;
}

Vec2 RectTransform::LocalPivotPosition() const {
    return AnchorReference() + AnchoredPosition();
}

void RectTransform::SetAnchoredPosition(Vec2 v) {
    // Must come first: otherwise the Sync inside WriteTransform would find a pending outside move
    // and overwrite v with it.
    Sync();
    anchoredPosition_ = v;
    WriteTransform();
}

void RectTransform::SetAnchorMin(Vec2 v) {
    // An outside move has to be converted with the old anchors, since AnchorReference changes with
    // them. The same holds for the pivot in SetPivot.
    Sync();
    Assign(anchorMin_, v);
    WriteTransform();
}

void RectTransform::SetAnchorMax(Vec2 v) {
    Sync();
    Assign(anchorMax_, v);
    WriteTransform();
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    Sync();
    Assign(anchorMin_, min);
    Assign(anchorMax_, max);
    WriteTransform();
}

void RectTransform::SetPivot(Vec2 v) {
    Sync();
    Assign(pivot_, v);
    WriteTransform();
}

void RectTransform::SetSizeDelta(Vec2 v) {
    Sync();
    Assign(sizeDelta_, v);
    WriteTransform();
}

// Insets of 10 left and 30 right in a parent 200 wide, with pivot 0.5, give sizeDelta -40 and
// anchoredPosition -10: the rectangle is 160 wide and runs from 10 to 170 across the parent.
void RectTransform::Stretch(Vec2 offsetMin, Vec2 offsetMax) {
    Sync();
    Assign(anchorMin_, Vec2{0, 0});
    Assign(anchorMax_, Vec2{1, 1});
    // offsetMin is the lower-left inset, offsetMax the upper-right one (both inwards).
    Assign(sizeDelta_, Vec2{-(offsetMin.x + offsetMax.x), -(offsetMin.y + offsetMax.y)});
    // Pivot offset so the insets hold whatever the pivot is.
    anchoredPosition_ = {offsetMin.x * (1 - pivot_.x) - offsetMax.x * pivot_.x,
                         offsetMin.y * (1 - pivot_.y) - offsetMax.y * pivot_.y};
    WriteTransform();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    Sync();
    int a = static_cast<int>(axis);
    Vec2 parentSize{};
    if (RectTransform* parent = ParentRect()) parentSize = parent->Rect().Size();
    // The anchor span already supplies part of the size: in a parent 400 wide with anchors 0 and
    // 0.5, asking for 150 stores 150 - 200 = -50.
    float span = a == 0 ? parentSize.x * (anchorMax_.x - anchorMin_.x)
                        : parentSize.y * (anchorMax_.y - anchorMin_.y);
    Vec2 delta = sizeDelta_;
    (a == 0 ? delta.x : delta.y) = size - span;
    Assign(sizeDelta_, delta);
    WriteTransform();
}

Mat4 RectTransform::LocalToScreenMatrix() const {
    if (auto* canvas = GetComponent<Canvas>(); canvas && canvas->IsRootCanvas())
        return canvas->CanvasToScreenMatrix();
    RectTransform* parent = ParentRect();
    if (!parent) return transform().LocalToWorldMatrix();
    Vec2 p = LocalPivotPosition();
    const Transform& t = transform();
    // Children build on this matrix, so visualScale_ scales them too. It acts about the pivot
    // because that is the local origin.
    return parent->LocalToScreenMatrix() *
           Mat4::TRS({p.x, p.y, 0}, t.LocalRotation(), t.LocalScale() * visualScale_);
}

std::array<Vec2, 4> RectTransform::ScreenCorners() const {
    Mat4 m = LocalToScreenMatrix();
    ScreenRect r = Rect();
    auto map = [&](float x, float y) {
        Vec3 p = m.MultiplyPoint({x, y, 0});
        return Vec2{p.x, p.y};
    };
    return {map(r.x, r.y), map(r.x, r.YMax()), map(r.XMax(), r.YMax()), map(r.XMax(), r.y)};
}

ScreenRect RectTransform::ScreenRectangle() const {
    auto c = ScreenCorners();
    Vec2 mn = c[0], mx = c[0];
    for (Vec2 p : c) {
        mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
        mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
    }
    return ScreenRect::FromMinMax(mn, mx);
}

Vec2 RectTransform::LocalToScreen(Vec2 local) const {
    Vec3 p = LocalToScreenMatrix().MultiplyPoint({local.x, local.y, 0});
    return {p.x, p.y};
}

bool RectTransform::ScreenToLocal(Vec2 screen, Vec2& local) const {
    Mat4 m = LocalToScreenMatrix();
    // The x and y axes must span the screen plane for the mapping to exist.
    float det = m.At(0, 0) * m.At(1, 1) - m.At(0, 1) * m.At(1, 0);
    if (std::abs(det) < 1e-12f) return false;
    float dx = screen.x - m.At(0, 3), dy = screen.y - m.At(1, 3);
    // Inverts the 2x2 part of the matrix: with scale 2 and offset 100, screen x 140 gives (40 * 2
    // - 0) / 4 = 20.
    local = {(dx * m.At(1, 1) - dy * m.At(0, 1)) / det, (dy * m.At(0, 0) - dx * m.At(1, 0)) / det};
    return true;
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
    Vec2 local;
    return ScreenToLocal(screen, local) && Rect().Contains(local);
}

void RectTransform::Describe(Fields<RectTransform> f) {
    f.Custom("stretch", "true or false",
             [](RectTransform& r, const FieldReader& fr) {
                 if (fr.Bool("stretch", false)) {
                     r.SetAnchors({0, 0}, {1, 1});
                     r.SetSizeDelta({0, 0});
                 }
             })
        .Shown("false")
        .Note("fills the parent");
    // Reads both anchors and sets them in one call, each falling back to its current value; the
    // anchorMax entry below therefore has a null reader.
    f.Custom("anchorMin", "[x, y]", [](RectTransform& r, const FieldReader& fr) {
         r.SetAnchors(fr.Vector2("anchorMin", r.AnchorMin()),
                      fr.Vector2("anchorMax", r.AnchorMax()));
     }).Shown("[0.5, 0.5]");
    f.Custom("anchorMax", "[x, y]", nullptr).Shown("[0.5, 0.5]");
    f.Property("pivot", &RectTransform::Pivot, &RectTransform::SetPivot);
    f.Property("sizeDelta", &RectTransform::SizeDelta, &RectTransform::SetSizeDelta);
    f.Property("anchoredPosition", &RectTransform::AnchoredPosition,
               &RectTransform::SetAnchoredPosition);
}

}  // namespace platform
