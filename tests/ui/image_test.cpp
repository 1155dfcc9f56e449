#include <cmath>

#include "platform/ui/image.h"
#include "ui_fixture.h"

using namespace platform;

namespace {

float TriangleArea(Vec2 a, Vec2 b, Vec2 c) {
    return std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
}

float Area(const std::vector<UiQuad>& quads) {
    float sum = 0;
    for (auto& q : quads)
        sum += TriangleArea(q.v[0].position, q.v[1].position, q.v[2].position) +
               TriangleArea(q.v[0].position, q.v[2].position, q.v[3].position);
    return sum;
}

bool Near(Vec2 a, Vec2 b) {
    return std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f;
}

class ImageFill : public stx_test::UiWorld {
protected:
    void SetUp() override {
        UiWorld::SetUp();
        auto& rt = Add("Bar");
        rt.SetSizeDelta({200, 100});  // own space: x -100..100, y -50..50
        image = rt.gameObject().AddComponent<Image>();
        image->type = Image::Type::Filled;
    }
    std::vector<UiQuad> Quads() const {
        std::vector<UiQuad> out;
        image->Populate(out);
        return out;
    }
    Image* image = nullptr;
};

TEST_F(ImageFill, HorizontalFillCoversTheFractionFromItsOrigin) {
    image->fillMethod = Image::FillMethod::Horizontal;
    image->SetFillAmount(0.25f);
    auto q = Quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_TRUE(Near(q[0].v[0].position, {-100, -50}));
    EXPECT_TRUE(Near(q[0].v[2].position, {-50, 50}));
    EXPECT_NEAR(q[0].v[2].uv.x, 0.25f, 1e-5f);  // the texture is cut, not squeezed
    image->fillOrigin = 1;                      // from the right
    q = Quads();
    EXPECT_TRUE(Near(q[0].v[0].position, {50, -50}));
    EXPECT_TRUE(Near(q[0].v[2].position, {100, 50}));
    image->SetFillAmount(1.5f);  // clamped
    EXPECT_FLOAT_EQ(image->FillAmount(), 1);
    image->SetFillAmount(0);
    EXPECT_TRUE(Quads().empty());
}

TEST_F(ImageFill, RadialFillSweepsFromTheOrigin) {
    image->fillMethod = Image::FillMethod::Radial360;
    image->fillOrigin = 0;  // bottom
    image->fillClockwise = true;
    image->SetFillAmount(0.25f);
    auto q = Quads();
    // A quarter clockwise from the bottom: the lower-left quadrant, split at its corner.
    ASSERT_EQ(q.size(), 2u);
    EXPECT_TRUE(Near(q[0].v[0].position, {0, 0}));
    EXPECT_TRUE(Near(q[0].v[1].position, {0, -50}));
    EXPECT_TRUE(Near(q[0].v[2].position, {-100, -50}));
    EXPECT_TRUE(Near(q[1].v[2].position, {-100, 0}));
    EXPECT_NEAR(Area(q), 200 * 100 / 4.0f, 0.5f);

    // An eighth reaches the corner whatever the aspect; counter-clockwise goes right.
    image->fillClockwise = false;
    image->SetFillAmount(0.125f);
    q = Quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_TRUE(Near(q[0].v[2].position, {100, -50}));

    struct Case {
        float amount;
        float area;
    };
    // The sweep goes by angle in the square: a sixteenth reaches tan(22.5 deg) of the half-width.
    const float sixteenth = 0.5f * 50 * 100 * std::tan(22.5f * kDeg2Rad);
    for (Case c :
         {Case{0.5f, 10000}, Case{0.75f, 15000}, Case{1, 20000}, Case{0.0625f, sixteenth}}) {
        image->SetFillAmount(c.amount);
        EXPECT_NEAR(Area(Quads()), c.area, 1) << c.amount;
    }
    // Starting at the top, clockwise: the first quarter is the upper-right.
    image->fillOrigin = 2;
    image->fillClockwise = true;
    image->SetFillAmount(0.25f);
    q = Quads();
    for (auto& quad : q)
        for (auto& v : quad.v) {
            EXPECT_GE(v.position.x, -1e-3f);
            EXPECT_GE(v.position.y, -1e-3f);
        }
}

TEST_F(ImageFill, SlicedImagesKeepTheirCornersAndDrawThroughTheCanvas) {
    image->type = Image::Type::Sliced;
    image->sprite = Sprites::RoundedRect(20);
    auto q = Quads();
    ASSERT_EQ(q.size(), 9u);
    // Corners stay 20 units whatever the size.
    EXPECT_TRUE(Near(q[0].v[2].position, {-80, -30}));
    EXPECT_NEAR(Area(q), 200 * 100, 0.5f);
    // Through the draw list: pixels, the group alpha multiplied in.
    auto* group = image->gameObject().AddComponent<CanvasGroup>();
    group->alpha = 0.5f;
    image->color = Color{1, 0, 0, 0.8f};
    const DrawList& list = ui->BuildDrawList();
    ASSERT_EQ(list.quads.size(), 9u);
    EXPECT_NEAR(list.quads[0].v[0].position.x, 440, 1e-3f);
    EXPECT_NEAR(list.quads[0].v[0].position.y, 910, 1e-3f);
    EXPECT_NEAR(list.quads[0].v[0].color.a, 0.4f, 1e-5f);
    EXPECT_EQ(list.quads[0].texture, image->sprite->texture);
    group->alpha = 0;
    EXPECT_TRUE(ui->BuildDrawList().Empty());
}

}  // namespace
