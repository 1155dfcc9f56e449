// Every element animator reaching its shown and hidden poses, at once and through its tween,
// interrupted toggles, the off-screen positions of the moves, failures, and idle animations.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "screens/screen_fixture.h"

namespace stx_test {
namespace {

using platform::Promise;
using H = cs::HorizontalScreenElementAnimator;
using V = cs::VerticalScreenElementAnimator;

// One animator under test: how to build it, which value shows its pose, and that value at the
// start of a show and in either pose.
struct AnimatorCase {
    const char* name;
    std::function<void(cs::ScreenElementController&)> setup;
    std::function<float(cs::ScreenElementController&)> read;
    // The start of a show need not be the hidden pose: the default horizontal move enters from
    // -200 but leaves to 1280. All three are in the unit that read returns.
    float showStart, shown, hidden;
    // False for the fades, where an interrupted show is not required to hand its current value
    // over to the hide.
    bool hideStartsWhereItStopped = true;
};

// Runs each animator through the same checks, table-driven by Cases(). The tests that use the
// table call the animator's own Toggle(show, instantly, speed); the others go through the
// element's Toggle, which also switches the object on and off.
class Animators : public ScreenTest {
protected:
    static constexpr float kDuration = 0.25f;

    // Setup has to run before Animator() is asked, because it is what puts the animator on the
    // object; AddElement<void> leaves that choice to the case. Every case gets a screen of its
    // own, so nothing carries over from the one before.
    cs::ScreenElementController& Build(const AnimatorCase& c) {
        auto& screen = MakeScreen(std::string("Screen ") + c.name, true);
        auto& element = AddElement<void>(screen, c.name, kDuration);
        c.setup(element);
        element.screenElementAnimator = element.Animator();
        return element;
    }

    static std::vector<AnimatorCase> Cases() {
        auto imageAlpha = [](cs::ScreenElementController& e) {
            return e.GetComponent<platform::Image>()->color.a;
        };
        auto x = [](cs::ScreenElementController& e) {
            return platform::RectOf(e.gameObject()).AnchoredPosition().x;
        };
        auto y = [](cs::ScreenElementController& e) {
            return platform::RectOf(e.gameObject()).AnchoredPosition().y;
        };
        auto scaleX = [](cs::ScreenElementController& e) { return e.transform().LocalScale().x; };
        // The setups below capture this by value, since they live on in the returned vector after
        // this function has ended.
        auto place = [](cs::ScreenElementController& e, platform::Vec2 p) {
            platform::RectOf(e.gameObject()).SetAnchoredPosition(p);
        };
        return {
            {"fade image",
             [](cs::ScreenElementController& e) {
                 e.gameObject().AddComponent<platform::Image>()->color = {0.2f, 0.4f, 0.6f, 1};
                 // The range holds the hidden alpha in x and the shown alpha in y. Neither is 0 or
                 // 1 here, so the hidden pose of 0.1 and the shown one of 0.8 cannot be mistaken
                 // for the image's own alpha of 1.
                 e.gameObject().AddComponent<cs::FadeScreenElementAnimator>()->fade = {0.1f, 0.8f};
             },
             imageAlpha, 0.1f, 0.8f, 0.1f, false},
            {"fade group",
             [](cs::ScreenElementController& e) {
                 e.gameObject().AddComponent<platform::CanvasGroup>();
                 e.gameObject().AddComponent<cs::FadeScreenElementAnimator>()->fade = {0, 0.7f};
             },
             [](cs::ScreenElementController& e) {
                 return e.GetComponent<platform::CanvasGroup>()->alpha;
             },
             0, 0.7f, 0, false},
            {"horizontal, in from the left, out to the right",
             [place](cs::ScreenElementController& e) {
                 place(e, {50, 300});
                 // Without set directions the move enters at x = -200 and leaves to 1080 + 200 =
                 // 1280, the screen width plus the same margin. The shown pose is the position the
                 // element was placed at.
                 e.gameObject().AddComponent<H>();
             },
             x, -200, 50, 1080 + 200},
            {"horizontal, in from the right, out to the left",
             [place](cs::ScreenElementController& e) {
                 place(e, {50, 300});
                 auto* a = e.gameObject().AddComponent<H>();
                 a->showFrom = H::Directions::Right;
                 // Swapping both directions swaps the ends: the show now starts at 1280 and the
                 // hide ends at -200.
                 a->hideTo = H::Directions::Left;
             },
             x, 1080 + 200, 50, -200},
            {"vertical, in from above, out below",
             [place](cs::ScreenElementController& e) {
                 place(e, {30, 400});
                 // The vertical distances depend on the element's height, here 100. It enters from
                 // y = 100 and leaves to -1920 - 100 = -2020, below the reference height.
                 e.gameObject().AddComponent<V>();
             },
             y, 100, 400, -1920 - 100},
            {"vertical, in from below, out above",
             [place](cs::ScreenElementController& e) {
                 place(e, {30, 400});
                 auto* a = e.gameObject().AddComponent<V>();
                 a->showFrom = V::Directions::Down;
                 a->hideTo = V::Directions::Up;
             },
             y, -1920 - 100, 400, 100},
            {"scale from half",
             [](cs::ScreenElementController& e) {
                 e.transform().SetLocalScale({2, 2, 1});
                 // The modifier multiplies the element's own scale and applies only to the start
                 // of a show: 2 x 0.5 = 1. The hide still ends at 0.
                 e.gameObject().AddComponent<cs::ScaleScreenElementAnimator>()->fromScaleModifier =
                     0.5f;
             },
             scaleX, 1, 2, 0},
            {"scale from nothing",
             [](cs::ScreenElementController& e) {
                 e.transform().SetLocalScale({2, 2, 1});
                 e.gameObject().AddComponent<cs::ScaleScreenElementAnimator>();
             },
             scaleX, 0, 2, 0},
        };
    }
};

// The four toggles form a chain: instant hide, tweened show, tweened hide, instant show. Each
// starts in the pose the one before it left, so their order matters.
TEST_F(Animators, ReachTheirPosesAtOnceOrAtTheEndOfTheirTween) {
    for (const AnimatorCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        auto& element = Build(c);
        cs::AbstractScreenElementAnimator& animator = *element.Animator();

        EXPECT_TRUE(animator.Toggle(false, true, 1).IsResolved());
        EXPECT_FLOAT_EQ(c.read(element), c.hidden);

        double start = Now();
        Promise<> show = animator.Toggle(true, false, 1);
        EXPECT_FLOAT_EQ(c.read(element), c.showStart);  // the start is applied at once
        // Stopping three frames short leaves room for frame rounding. A promise still pending here
        // shows that the tween was not cut short, and the timing check after Settle shows that it
        // did not run long.
        Run(kDuration - 3 * kFrame);
        EXPECT_TRUE(show.IsPending());
        ASSERT_TRUE(Settle(show));
        EXPECT_NEAR(Now() - start, kDuration, kSlack);
        // A tweened end is compared with a tolerance, while the instant toggles must hit the pose
        // to float precision.
        EXPECT_NEAR(c.read(element), c.shown, 1e-3);

        start = Now();
        Promise<> hide = animator.Toggle(false, false, 1);
        Run(kDuration - 3 * kFrame);
        EXPECT_TRUE(hide.IsPending());
        ASSERT_TRUE(Settle(hide));
        EXPECT_NEAR(Now() - start, kDuration, kSlack);
        EXPECT_NEAR(c.read(element), c.hidden, 1e-3);

        EXPECT_TRUE(animator.Toggle(true, true, 1).IsResolved());
        EXPECT_FLOAT_EQ(c.read(element), c.shown);
        Run(0.5);  // nothing left running
        EXPECT_FLOAT_EQ(c.read(element), c.shown);
    }
}

// Interrupts a show with a hide, then a hide with a show. The newer toggle must reach its pose in
// both directions, and the promise of the older one must stay open.
TEST_F(Animators, ANewToggleStopsTheRunningTweenAndAbandonsItsPromise) {
    for (const AnimatorCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        auto& element = Build(c);
        cs::AbstractScreenElementAnimator& animator = *element.Animator();
        animator.Toggle(false, true, 1);

        Promise<> show = animator.Toggle(true, false, 1);
        Run(kDuration / 2);
        // Read in the middle of the tween, 0.125 of 0.25 seconds in, to compare with the value
        // right after the hide has taken over.
        float stoppedAt = c.read(element);
        Promise<> hide = animator.Toggle(false, false, 1);
        if (c.hideStartsWhereItStopped) {
            EXPECT_FLOAT_EQ(c.read(element), stoppedAt);
            Tick();
            // Moving on from there towards the hidden pose, not jumping.
            EXPECT_LT(std::abs(c.read(element) - stoppedAt), std::abs(c.shown - c.hidden) / 2);
        }
        ASSERT_TRUE(Settle(hide));
        EXPECT_NEAR(c.read(element), c.hidden, 1e-3);

        Promise<> hideAgain = animator.Toggle(false, false, 1);
        Run(kDuration / 2);
        Promise<> showAgain = animator.Toggle(true, false, 1);
        EXPECT_FLOAT_EQ(c.read(element), c.showStart);  // a show always starts from its start
        ASSERT_TRUE(Settle(showAgain));
        EXPECT_NEAR(c.read(element), c.shown, 1e-3);

        Run(1.0);
        // A second is four full tweens, so a late end would have shown by now. Code that waits for
        // an interrupted toggle is not resumed at all, neither resolved nor rejected.
        EXPECT_TRUE(show.IsPending());
        EXPECT_TRUE(hideAgain.IsPending());
    }
}

TEST_F(Animators, PlaybackSpeedShortensTheTween) {
    auto cases = Cases();
    auto& element = Build(cases.back());
    cs::AbstractScreenElementAnimator& animator = *element.Animator();
    animator.Toggle(false, true, 1);
    double start = Now();
    Promise<> show = animator.Toggle(true, false, 2.5f);
    // The speed arrives with the toggle, so the real duration is read after it: 0.25 / 2.5 = 0.1
    // seconds.
    EXPECT_FLOAT_EQ(animator.RealAnimationDuration(), kDuration / 2.5f);
    ASSERT_TRUE(Settle(show));
    EXPECT_NEAR(Now() - start, kDuration / 2.5f, kSlack);
}

TEST_F(Animators, AnInstantScaleHideStaysAtNothingUntilTheNextShow) {
    auto& screen = MakeScreen("Menu", true);
    auto& element = AddElement(screen, "Badge", 0.2f);
    element.transform().SetLocalScale({1.5f, 1.5f, 1});
    EXPECT_TRUE(element.Toggle(false, true).IsResolved());
    element.gameObject().SetActive(true);  // visible, but still collapsed
    Run(0.5);
    EXPECT_EQ(element.transform().LocalScale(), (platform::Vec3{0, 0, 0}));
    // The object has to be off again, because an element's Toggle(true) does nothing while its
    // object is active. The show must then bring back the scale of 1.5 set at the start, although
    // it begins from a scale of 0.
    element.gameObject().SetActive(false);
    ASSERT_TRUE(Settle(element.Toggle(true)));
    EXPECT_EQ(element.transform().LocalScale(), (platform::Vec3{1.5f, 1.5f, 1}));
}

TEST_F(Animators, AFadeKeepsTheImageColourAndTakesTheAuthoredAlphaAsShown) {
    auto& screen = MakeScreen("Menu", true);
    auto& element = AddElement<void>(screen, "Glow", 0.2f);
    auto* image = element.gameObject().AddComponent<platform::Image>();
    image->color = {0.9f, 0.5f, 0.1f, 0.6f};
    auto* fade = element.gameObject().AddComponent<cs::FadeScreenElementAnimator>();
    // This call takes the image's present alpha as the shown one, giving the range 0 to 0.6, so
    // the image and its colour must be in place before it.
    fade->OnConstructed();  // as the animator picker does
    EXPECT_EQ(fade->fade, (platform::Vec2{0, 0.6f}));

    ASSERT_TRUE(Settle(element.Toggle(false)));
    // Only the alpha may change. Red, green and blue are compared exactly, and the hidden alpha is
    // exactly 0.
    EXPECT_EQ(image->color, (platform::Color{0.9f, 0.5f, 0.1f, 0}));
    ASSERT_TRUE(Settle(element.Toggle(true)));
    EXPECT_NEAR(image->color.a, 0.6f, 1e-5);
    EXPECT_EQ(image->color.r, 0.9f);
}

TEST_F(Animators, AMoveHiddenToTheRightLeavesTheScreenWhateverTheCanvasScale) {
    for (platform::Vec2 screenSize : {platform::Vec2{540, 960}, platform::Vec2{2160, 3840}}) {
        SCOPED_TRACE(screenSize.x);
        // The two sizes are half and twice 1080 by 1920, so the canvas is scaled down in one round
        // and up in the other.
        world.GetSystem<platform::Input>().SetScreenSize(screenSize);
        auto& screen = MakeScreen("Menu", true);
        auto& element = AddElement<H>(screen, "Banner", 0.2f);
        platform::RectOf(element.gameObject()).SetAnchoredPosition({0, 0});

        ASSERT_TRUE(Settle(element.Toggle(false)));
        element.gameObject().SetActive(true);  // to measure where it went
        auto& rect = platform::RectOf(element.gameObject());
        // The target follows the actual screen width plus 200: 740 in the first round and 2360 in
        // the second.
        EXPECT_FLOAT_EQ(rect.AnchoredPosition().x, screenSize.x + 200);
        auto onScreen = world.GetSystem<platform::UiSystem>().ScreenRectOf(element.gameObject());
        ASSERT_TRUE(onScreen.has_value());
        // The position alone does not prove that the banner is out of sight, so its rectangle in
        // screen pixels must also begin at or past the right edge.
        EXPECT_GE(onScreen->x, screenSize.x);
    }
}

TEST_F(Animators, AVerticalMoveUsesTheReferenceHeightBelowAndItsOwnHeightAbove) {
    // A reference height other than 1920 shows that the distance is read from the scaler and is
    // not a constant.
    scaler->referenceResolution = {720, 1280};
    auto& screen = MakeScreen("Menu", true);
    auto& element = AddElement<V>(screen, "Title", 0.2f);
    auto& rect = platform::RectOf(element.gameObject());
    rect.SetSizeDelta({300, 150});
    rect.SetAnchoredPosition({10, 20});
    auto& animator = AnimatorOf<V>(element);

    ASSERT_TRUE(Settle(element.Toggle(false)));
    // Going down takes the reference height plus the element's own: -1280 - 150 = -1430. Only y
    // moves, so x keeps its 10.
    EXPECT_FLOAT_EQ(rect.AnchoredPosition().y, -1280 - 150);
    EXPECT_FLOAT_EQ(rect.AnchoredPosition().x, 10);
    // The test sets neither field, so the animator must have found the canvas and its scaler
    // itself.
    EXPECT_EQ(animator.canvas, canvas);
    EXPECT_EQ(animator.canvasScaler, scaler);

    Promise<> show = element.Toggle(true);
    // The show does not continue from -1430, where the hide left the element. It begins above, at
    // the element's own height of 150, because the two directions are set separately.
    EXPECT_FLOAT_EQ(rect.AnchoredPosition().y, 150);
    ASSERT_TRUE(Settle(show));
    EXPECT_EQ(rect.AnchoredPosition(), (platform::Vec2{10, 20}));
}

TEST_F(Animators, AStartThatCannotWorkRejectsTheToggle) {
    struct Case {
        const char* name;
        std::function<cs::AbstractScreenElementAnimator&(platform::GameObject&)> make;
        bool toggle;
        const char* error;
    };
    const Case cases[] = {
        {"horizontal without a layout rectangle",
         [](platform::GameObject& go) -> cs::AbstractScreenElementAnimator& {
             return *go.AddComponent<H>();
         },
         true, "No layout rectangle on Loose"},
        {"vertical without a layout rectangle",
         [](platform::GameObject& go) -> cs::AbstractScreenElementAnimator& {
             return *go.AddComponent<V>();
         },
         false, "No layout rectangle on Loose"},
        {"vertical hiding down without a canvas scaler",
         [](platform::GameObject& go) -> cs::AbstractScreenElementAnimator& {
             // Asking for the rectangle gives the object one. This case therefore gets past the
             // error of the two before it and fails at the missing scaler, which only the move
             // below the screen needs.
             platform::RectOf(go);
             return *go.AddComponent<V>();
         },
         false, "No canvas scaler above Loose"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* go = world.CreateObject("Loose");
        go->AddComponent<cs::ScreenElementController>()->animationDuration = 0.2f;
        Promise<> toggled = c.make(*go).Toggle(c.toggle, false, 1);
        // The promise is already rejected when Toggle returns, without a frame being run. The
        // cause comes as the promise's error text, which names the object.
        ASSERT_TRUE(toggled.IsRejected());
        EXPECT_EQ(toggled.ErrorText(), c.error);
    }
}

// ---- idle animations ----

class IdleAnimations : public ScreenTest {
protected:
    // A button that pulses while shown.
    cs::ScreenElementController& PulsingButton(cs::ScreenController& screen) {
        // A fade changes only the alpha, so every change of scale these tests see comes from the
        // idle animation.
        auto& element = AddElement<cs::FadeScreenElementAnimator>(screen, "Play", 0.2f);
        element.gameObject().AddComponent<platform::Image>();
        idle = element.gameObject().AddComponent<cs::ScaleIdleAnimation>();
        idle->sizeMultiplier = 1.5f;
        idle->duration = 0.5f;
        AnimatorOf<cs::FadeScreenElementAnimator>(element).idleAnimationType =
            cs::IdleAnimationTypes::Scale;
        return element;
    }
    // Smallest and largest scale over the next `seconds`.
    std::pair<float, float> ScaleRange(cs::ScreenElementController& element, double seconds) {
        // The bounds start outside any real scale, so the first sample replaces both. The scale is
        // read once after every frame.
        float lo = 1e9f, hi = -1e9f;
        for (int i = 0; i < seconds / kFrame; ++i) {
            Tick();
            float s = element.transform().LocalScale().x;
            lo = std::min(lo, s);
            hi = std::max(hi, s);
        }
        return {lo, hi};
    }
    cs::ScaleIdleAnimation* idle = nullptr;
};

TEST_F(IdleAnimations, PulseFromTheEndOfAShowUntilTheEndOfTheHide) {
    auto& screen = MakeScreen("Menu");
    auto& play = PulsingButton(screen);
    play.transform().SetLocalScale({2, 2, 1});

    Promise<> show = screen.Toggle(true);
    Tick(3);
    EXPECT_FALSE(idle->IsPlaying());  // not while the show runs
    ASSERT_TRUE(Settle(show));
    EXPECT_TRUE(idle->IsPlaying());
    // 1.2 seconds is more than two stretches of 0.5, enough to see both the peak and the return.
    auto [lo, hi] = ScaleRange(play, 1.2);
    EXPECT_NEAR(hi, 3.0f, 0.02f);  // 2 x 1.5, back and forth
    EXPECT_NEAR(lo, 2.0f, 0.02f);
    // Stricter than the line above: the pulse may only grow from the default scale and never dip
    // below it.
    EXPECT_GE(lo, 2.0f - 1e-4f);

    ASSERT_TRUE(Settle(screen.Toggle(false)));
    EXPECT_FALSE(idle->IsPlaying());
    EXPECT_EQ(play.transform().LocalScale(), (platform::Vec3{2, 2, 1}));  // the captured default
    auto after = ScaleRange(play, 0.5);
    // Compared exactly, since nothing may write to the scale once the hide has ended.
    EXPECT_EQ(after, (std::pair<float, float>{2, 2}));
}

TEST_F(IdleAnimations, AnIdleAnimationSwitchedOffNeverStarts) {
    auto& screen = MakeScreen("Menu");
    auto& play = PulsingButton(screen);
    idle->isEnabled = false;
    ASSERT_TRUE(Settle(screen.Toggle(true)));
    EXPECT_FALSE(idle->IsPlaying());
    EXPECT_EQ(ScaleRange(play, 0.6), (std::pair<float, float>{1, 1}));
}

TEST_F(IdleAnimations, AnUnscaledElementPulsesOnRealTimeAndARestartTakesNewValues) {
    auto& screen = MakeScreen("Menu");
    auto& play = PulsingButton(screen);
    play.scaledTime = false;
    ASSERT_TRUE(Settle(screen.Toggle(true, true)));
    // At a time scale of 0 a pulse on game time would stand still at 1, so reaching 1.5 proves
    // that it runs on real time. The show before it was instant, which starts the pulse as well.
    world.time().timeScale = 0;  // paused game
    EXPECT_NEAR(ScaleRange(play, 0.6).second, 1.5f, 0.02f);

    idle->sizeMultiplier = 2;
    // The new peak is 1 x 2 = 2, measured from the default scale. A restart that took the scale in
    // the middle of a pulse as its base would go higher.
    idle->Restart();
    EXPECT_NEAR(ScaleRange(play, 0.6).second, 2.0f, 0.02f);
}

}  // namespace
}  // namespace stx_test
