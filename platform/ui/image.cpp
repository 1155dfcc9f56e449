/*
 * Turns a sprite or a plain colour into the quads that cover an image's rectangle. Populate first
 * narrows the rectangle when the sprite's aspect ratio is to be kept, then hands it to one of
 * three builders: one stretched quad, a nine-part grid, or a partial bar or radial fan. The
 * builders append to the caller's list and keep nothing between calls. Texture positions are given
 * as fractions of the sprite, counted from its lower-left corner, and UvAt turns them into uvs.
 */
#include "platform/ui/image.h"

#include <algorithm>
#include <cmath>

#include "platform/core/fields.h"
#include "platform/ui/rect_transform.h"

namespace platform {

namespace {

Vec2 UvAt(const Sprite* sprite, float fx, float fy) {
    // Without a sprite the v axis is flipped here, because fy grows upward: fraction (0, 0) gives
    // uv (0, 1), the same lower-left default as MakeQuad.
    return sprite ? sprite->Uv(fx, fy) : Vec2{fx, 1 - fy};
}

UiVertex Vertex(const ScreenRect& r, const Sprite* sprite, Vec2 p, Color c) {
    // A rectangle with no width or height would divide by zero, so its fraction falls back to 0.
    float fx = r.width != 0 ? (p.x - r.x) / r.width : 0;
    float fy = r.height != 0 ? (p.y - r.y) / r.height : 0;
    return {p, UvAt(sprite, fx, fy), c};
}

// A sub-rectangle of r covering the fractions [fx0, fx1] x [fy0, fy1], with matching uvs.
UiQuad Part(const ScreenRect& r, const Sprite* sprite, std::shared_ptr<const UiTexture> tex,
            Color c, float x0, float y0, float x1, float y1, float fx0, float fy0, float fx1,
            float fy1) {
    UiQuad q;
    q.v[0] = {{x0, y0}, UvAt(sprite, fx0, fy0), c};
    q.v[1] = {{x0, y1}, UvAt(sprite, fx0, fy1), c};
    q.v[2] = {{x1, y1}, UvAt(sprite, fx1, fy1), c};
    q.v[3] = {{x1, y0}, UvAt(sprite, fx1, fy0), c};
    q.texture = std::move(tex);
    (void)r;
    return q;
}

}  // namespace

void Image::SetFillAmount(float amount) {
    // PopulateFilled relies on this range: a radial fill may sweep 360 degrees at most, and a bar
    // may not leave the rectangle.
    fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

void Image::Populate(std::vector<UiQuad>& out) const {
    ScreenRect r = rectTransform().Rect();
    if (preserveAspect && sprite && sprite->width > 0 && sprite->height > 0 && r.width > 0 &&
        r.height > 0) {
        float aspect = static_cast<float>(sprite->width) / static_cast<float>(sprite->height);
        Vec2 c = r.Center();
        // Shrinks one side only and keeps the centre. A 200x100 sprite (aspect 2) in a 100x100
        // rectangle takes the else branch: the height becomes 100 / 2 = 50 and y moves up by 25.
        if (r.width / r.height > aspect) {
            float w = r.height * aspect;
            r = {c.x - w * 0.5f, r.y, w, r.height};
        } else {
            float h = r.width / aspect;
            r = {r.x, c.y - h * 0.5f, r.width, h};
        }
    }
    switch (type) {
        case Type::Simple:
            PopulateSimple(r, out);
            break;
        case Type::Sliced:
            PopulateSliced(r, out);
            break;
        case Type::Filled:
            PopulateFilled(r, out);
            break;
    }
}

void Image::PopulateSimple(const ScreenRect& r, std::vector<UiQuad>& out) const {
    const Sprite* s = sprite.get();
    out.push_back(
        Part(r, s, s ? s->texture : nullptr, color, r.x, r.y, r.XMax(), r.YMax(), 0, 0, 1, 1));
}

void Image::PopulateSliced(const ScreenRect& r, std::vector<UiQuad>& out) const {
    const Sprite* s = sprite.get();
    // Slicing needs a border to cut along and a sprite size to divide by; otherwise the image is
    // simply stretched.
    if (!s || !s->HasBorder() || s->width <= 0 || s->height <= 0) return PopulateSimple(r, out);
    // The lower limit keeps the divisions below finite when the scale is zero or negative.
    float ppu = std::max(1e-4f, s->pixelsPerUnit * pixelsPerUnitMultiplier);
    float l = s->borderLeft / ppu, rr = s->borderRight / ppu;
    float b = s->borderBottom / ppu, t = s->borderTop / ppu;
    // Borders wider than the rectangle shrink together so the corners stay round.
    if (l + rr > r.width && l + rr > 0) {
        // Borders of 40 and 40 in a width of 60 give k = 0.75, so each side takes 30 and nothing
        // is left for the middle. Each axis shrinks on its own.
        float k = r.width / (l + rr);
        l *= k;
        rr *= k;
    }
    if (b + t > r.height && b + t > 0) {
        float k = r.height / (b + t);
        b *= k;
        t *= k;
    }
    float xs[4] = {r.x, r.x + l, r.XMax() - rr, r.XMax()};
    float ys[4] = {r.y, r.y + b, r.YMax() - t, r.YMax()};
    float sw = static_cast<float>(s->width), sh = static_cast<float>(s->height);
    // Uvs use the border in sprite pixels, not the scaled or shrunken one, so a corner part shows
    // its whole corner of the sprite at whatever size it is drawn.
    float us[4] = {0, s->borderLeft / sw, 1 - s->borderRight / sw, 1};
    float vs[4] = {0, s->borderBottom / sh, 1 - s->borderTop / sh, 1};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            // Skips columns and rows without area, such as a side with no border or a middle
            // squeezed out by the borders.
            if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
            out.push_back(Part(r, s, s->texture, color, xs[i], ys[j], xs[i + 1], ys[j + 1], us[i],
                               vs[j], us[i + 1], vs[j + 1]));
        }
    }
}

void Image::PopulateFilled(const ScreenRect& r, std::vector<UiQuad>& out) const {
    const Sprite* s = sprite.get();
    auto tex = s ? s->texture : nullptr;
    float f = fillAmount_;
    if (f <= 0) return;
    if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
        float a0 = 0, a1 = f;
        // Filling from the right or top keeps the far end fixed: an amount of 0.25 covers the
        // fractions 0.75 to 1. Any origin other than 1 fills from the left or bottom.
        if (fillOrigin == 1) a0 = 1 - f, a1 = 1;
        if (fillMethod == FillMethod::Horizontal)
            out.push_back(Part(r, s, tex, color, r.x + r.width * a0, r.y, r.x + r.width * a1,
                               r.YMax(), a0, 0, a1, 1));
        else
            out.push_back(Part(r, s, tex, color, r.x, r.y + r.height * a0, r.XMax(),
                               r.y + r.height * a1, 0, a0, 1, a1));
        return;
    }
    // Radial: a sector from the origin's direction, swept clockwise or not, cut by the rectangle.
    // Angles live in the unit square so that an eighth of the fill always reaches a corner.
    static constexpr float kStart[4] = {-90, 0, 90, 180};  // bottom, right, top, left
    float start = kStart[std::clamp(fillOrigin, 0, 3)];
    float dir = fillClockwise ? -1.0f : 1.0f;
    float sweep = 360.0f * f;
    // Angles swept from the start at which the fan is cut. Corners inside the sweep must be cuts,
    // or a triangle's straight outer side would slice the corner off. Half a fill clockwise from
    // the top gives 0, 45, 135, 180: three triangles.
    std::vector<float> steps{0};
    for (float corner : {45.0f, 135.0f, 225.0f, 315.0f}) {
        // Adding 720 keeps the value positive before fmod, since the difference can reach -405
        // (corner 315, start -90, clockwise).
        float d = std::fmod(dir * (corner - start) + 720.0f, 360.0f);
        if (d > 0 && d < sweep) steps.push_back(d);
    }
    std::sort(steps.begin(), steps.end());
    steps.push_back(sweep);
    Vec2 c = r.Center();
    float hx = r.width * 0.5f, hy = r.height * 0.5f;
    auto edge = [&](float along) {
        float a = (start + dir * along) * kDeg2Rad;
        float cx = std::cos(a), sy = std::sin(a);
        // Dividing by the larger component pushes the point from the circle onto the unit square's
        // edge: 45 degrees becomes (1, 1), which the half sizes scale to the rectangle's corner,
        // whatever its proportions.
        float m = std::max(std::abs(cx), std::abs(sy));
        return Vec2{c.x + cx / m * hx, c.y + sy / m * hy};
    };
    UiVertex centre = Vertex(r, s, c, color);
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
        UiQuad q;
        q.v[0] = centre;
        q.v[1] = Vertex(r, s, edge(steps[i]), color);
        q.v[2] = Vertex(r, s, edge(steps[i + 1]), color);
        // The last corner is repeated, so the quad covers just one triangle of the fan.
        q.v[3] = q.v[2];
        q.texture = tex;
        out.push_back(q);
    }
}

void Image::Describe(Fields<Image> f) {
    Graphic::Describe(f);
    f.Custom("sprite", "sprite name",
             [](Image& i, const FieldReader& r) {
                 if (r.Has("sprite")) i.sprite = Sprites::Get(r.String("sprite"));
             })
        .Shown("none")
        .Note("`rounded:40` and the like");
    f.Enum("imageType", &Image::type,
           {{"Simple", Type::Simple}, {"Sliced", Type::Sliced}, {"Filled", Type::Filled}})
        .Note("not \"type\", which names the component; sliced by default for a rounded sprite");
    f.Enum("fillMethod", &Image::fillMethod,
           {{"Horizontal", FillMethod::Horizontal},
            {"Vertical", FillMethod::Vertical},
            {"Radial360", FillMethod::Radial360}});
    f.Custom("fillOrigin", "Left | Right | Bottom | Top, or a number",
             [](Image& i, const FieldReader& r) {
                 if (!r.Has("fillOrigin")) return;
                 const auto& j = r.Json()["fillOrigin"];
                 if (j.is_number_integer()) {
                     // A number is stored as given; a radial fill clamps it to 0..3 when drawn.
                     i.fillOrigin = j.get<int>();
                     return;
                 }
                 std::string o = r.String("fillOrigin");
                 // Left is 3 for a radial fill but 0 for a bar, and Top is 2 or 1, so the names
                 // depend on the fillMethod held at this moment. Keep that field registered above
                 // this one.
                 bool radial = i.fillMethod == FillMethod::Radial360;
                 if (o == "Left" || o == "Bottom")
                     i.fillOrigin = radial && o == "Left" ? 3 : 0;
                 else if (o == "Right")
                     i.fillOrigin = 1;
                 else if (o == "Top")
                     i.fillOrigin = radial ? 2 : 1;
                 else
                     r.Fail("field \"fillOrigin\" has an unknown value \"" + o + "\"");
             })
        .Shown("0");
    f.Property("fillAmount", &Image::FillAmount, &Image::SetFillAmount);
    f.Field("fillClockwise", &Image::fillClockwise);
    f.Field("preserveAspect", &Image::preserveAspect);
    f.Field("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier);
    // A rounded sprite without a kind is meant to be sliced.
    f.Then([](Image& i, const FieldReader& r) {
        // An imageType in the data wins, even Simple on a sprite with borders.
        if (!r.Has("imageType") && i.sprite && i.sprite->HasBorder()) i.type = Type::Sliced;
    });
}

}  // namespace platform
