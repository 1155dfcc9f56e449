// The order in which a screen's elements show and hide, their delays and block times, playback
// speed and time scale, instant toggles, switched-off elements and registration.

#include <gtest/gtest.h>

#include "screens/screen_fixture.h"

namespace stx_test {
namespace {

using platform::Promise;

using ElementOrder = ScreenTest;

// Showing a screen first puts every element into its hidden pose at once, in list order, so that
// none is seen before its turn. In the journal "!" marks an instant toggle and "end" its
// completion.
TEST_F(ElementOrder, ElementsAllHideInstantlyThenShowOneAfterAnother) {
    auto& screen = MakeScreen("Menu");
    AddElement(screen, "A", 0.2f);
    AddElement(screen, "B", 0.3f);
    AddElement(screen, "C", 0.1f);

    double start = Now();
    Promise<> show = screen.Toggle(true);
    ASSERT_TRUE(Settle(show));
    EXPECT_EQ(journal.Texts(),
              (std::vector<std::string>{"A hide!", "A hide! end", "B hide!", "B hide! end",
                                        "C hide!", "C hide! end", "A show", "A show end", "B show",
                                        "B show end", "C show", "C show end"}));
    // Each element waits for the whole animation of the one before it: B starts at 0.2, C at 0.2 +
    // 0.3 = 0.5, and the screen is done at 0.6.
    EXPECT_NEAR(journal.TimeOf("B show") - start, 0.2, kSlack);
    EXPECT_NEAR(journal.TimeOf("C show") - start, 0.5, kSlack);
    EXPECT_NEAR(Now() - start, 0.6, kSlack);
}

TEST_F(ElementOrder, HideRunsInReverseListOrderUnlessToldOtherwise) {
    struct Case {
        bool reverse;
        std::vector<std::string> order;
    };
    for (const Case& c : {Case{true, {"C hide", "B hide", "A hide"}},
                          Case{false, {"A hide", "B hide", "C hide"}}}) {
        SCOPED_TRACE(c.reverse ? "reverse" : "list order");
        // The screen starts out shown, so that the hide has something to do.
        auto& screen = MakeScreen("Menu", true);
        screen.hideInReverseOrder = c.reverse;
        for (const char* name : {"A", "B", "C"}) AddElement(screen, name, 0.1f);
        journal.Clear();

        double start = Now();
        ASSERT_TRUE(Settle(screen.Toggle(false)));
        std::vector<std::string> starts;
        // Only the entries that begin an animation count for the order, so those with "end" in
        // them are dropped.
        for (const auto& text : journal.Texts())
            if (text.find("end") == std::string::npos) starts.push_back(text);
        EXPECT_EQ(starts, c.order);
        // The last of three elements of 0.1 seconds starts after two of them, in either order.
        EXPECT_NEAR(journal.TimeOf(c.order[2]) - start, 0.2, kSlack);
        EXPECT_NEAR(Now() - start, 0.3, kSlack);
    }
}

TEST_F(ElementOrder, DelaysPostponeTheNextElement) {
    struct Case {
        const char* name;
        bool hasDelay;
        float delayShow, delayHide;
        bool showing;
        double gap;  // from the first element's start to the second's
    };
    // The delay of the other direction is set to 0.9, so using the wrong one would give a gap of
    // 1.1 instead of 0.45. A negative delay must count as none, leaving the 0.2 seconds of A's
    // animation.
    const Case cases[] = {
        {"show delay", true, 0.25f, 0.9f, true, 0.2 + 0.25},
        {"hide delay", true, 0.9f, 0.25f, false, 0.2 + 0.25},
        {"delay switched off", false, 0.25f, 0.25f, true, 0.2},
        {"zero delay", true, 0, 0, true, 0.2},
        {"negative delay", true, -1, -1, false, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.Clear();
        // The screen begins in the opposite state, as the toggle under test has to change it.
        auto& screen = MakeScreen("Menu", !c.showing);
        // Keeps A first when hiding as well. In reverse order B would go first and A's delay would
        // come after it.
        screen.hideInReverseOrder = false;
        auto& first = AddElement(screen, "A", 0.2f);
        first.hasDelay = c.hasDelay;
        first.delayShow = c.delayShow;
        first.delayHide = c.delayHide;
        AddElement(screen, "B", 0.1f);

        ASSERT_TRUE(Settle(screen.Toggle(c.showing)));
        std::string step = c.showing ? " show" : " hide";
        EXPECT_NEAR(journal.TimeOf("B" + step) - journal.TimeOf("A" + step), c.gap, kSlack);
        // The delay is part of the element's own toggle: its end comes after it.
        EXPECT_NEAR(journal.TimeOf("A" + step + " end") - journal.TimeOf("A" + step), c.gap,
                    kSlack);
    }
}

TEST_F(ElementOrder, AnElementThatDoesNotBlockHoldsUpTheNextOnlyForItsBlockTime) {
    auto& screen = MakeScreen("Menu");
    auto& slow = AddElement(screen, "Slow", 1.0f);
    slow.blocksCompletely = false;
    // B may start once this time has passed, although the element itself animates for 1.0 second.
    slow.blockDuration = 0.2f;
    AddElement(screen, "Quick", 0.1f);

    double start = Now();
    Promise<> show = screen.Toggle(true);
    ASSERT_TRUE(Settle(show));
    EXPECT_NEAR(journal.TimeOf("Quick show") - start, 0.2, kSlack);
    // The show ends with the last element in the list, at 0.2 + 0.1 = 0.3, and does not wait for
    // Slow.
    EXPECT_NEAR(Now() - start, 0.3, kSlack);
    EXPECT_TRUE(slow.IsAnimating());  // the screen moved on without it
    EXPECT_FALSE(screen.IsAnimating());
    // The limit of 120 frames turns an element that never finishes into a failed check instead of
    // an endless loop.
    for (int i = 0; i < 120 && slow.IsAnimating(); ++i) Tick();
    EXPECT_NEAR(Now() - start, 1.0, kSlack);
    EXPECT_EQ(slow.transform().LocalScale(), (platform::Vec3{1, 1, 1}));

    // The hide (Quick, then Slow) moves on after Slow's block time, but the screen stays up
    // until Slow has finished.
    start = Now();
    Promise<> hide = screen.Toggle(false);
    // Quick takes 0.1 seconds and Slow's block time is over at 0.1 + 0.2 = 0.3, so at 0.6 only
    // Slow's own animation can keep the hide open.
    Run(0.6);
    EXPECT_TRUE(hide.IsPending());
    EXPECT_TRUE(slow.IsAnimating());
    EXPECT_TRUE(screen.gameObject().ActiveSelf());
    ASSERT_TRUE(Settle(hide));
    // Unlike the show, the hide waits for every element: 0.1 for Quick plus 1.0 for Slow.
    // Switching the screen off earlier would cut Slow short.
    EXPECT_NEAR(Now() - start, 1.1, kSlack);
    EXPECT_FALSE(slow.IsAnimating());
    EXPECT_FALSE(slow.gameObject().ActiveSelf());
    EXPECT_FALSE(screen.gameObject().ActiveSelf());
}

TEST_F(ElementOrder, PlaybackSpeedDividesAnimationAndBlockTimesButNotDelays) {
    for (float speed : {1.0f, 2.0f, 0.5f}) {
        SCOPED_TRACE(speed);
        journal.Clear();
        auto& screen = MakeScreen("Menu");
        auto& a = AddElement(screen, "A", 0.4f);
        a.hasDelay = true;
        a.delayShow = 0.2f;
        auto& b = AddElement(screen, "B", 0.4f);
        b.blocksCompletely = false;
        b.blockDuration = 0.2f;
        AddElement(screen, "C", 0.2f);

        double start = Now();
        ASSERT_TRUE(Settle(screen.Toggle(true, false, speed)));
        // A's animation is divided by the speed and its delay is not. At speed 2, B starts at 0.2
        // + 0.2 = 0.4, C follows after half the block time at 0.5, and the screen ends at 0.6. At
        // speed 0.5 the three times are 1.0, 1.4 and 1.8.
        double bStart = 0.4 / speed + 0.2;
        double cStart = bStart + 0.2 / speed;
        EXPECT_NEAR(journal.TimeOf("B show") - start, bStart, kSlack);
        EXPECT_NEAR(journal.TimeOf("C show") - start, cStart, kSlack);
        EXPECT_NEAR(Now() - start, cStart + 0.2 / speed, kSlack);
    }
}

TEST_F(ElementOrder, ScaledElementsFollowTheTimeScaleAndUnscaledOnesRealTime) {
    // At half speed a second of game time takes two real ones, and the journal and Now() measure
    // real time.
    world.time().timeScale = 0.5f;
    for (bool scaled : {true, false}) {
        SCOPED_TRACE(scaled ? "game time" : "real time");
        journal.Clear();
        auto& screen = MakeScreen("Menu");
        auto& a = AddElement(screen, "A", 0.3f);
        a.scaledTime = scaled;
        a.hasDelay = true;
        a.delayShow = 0.2f;
        auto& b = AddElement(screen, "B", 0.2f);
        b.scaledTime = scaled;
        b.blocksCompletely = false;
        b.blockDuration = 0.1f;
        // C has no duration, since only its start is measured.
        AddElement(screen, "C", 0).scaledTime = scaled;

        double start = Now();
        ASSERT_TRUE(Settle(screen.Toggle(true)));
        double factor = scaled ? 2.0 : 1.0;
        // B starts after A's 0.3 of animation and 0.2 of delay, and C after B's block time of 0.1.
        // On game time these become 1.0 and 1.2 seconds.
        EXPECT_NEAR(journal.TimeOf("B show") - start, 0.5 * factor, kSlack);
        EXPECT_NEAR(journal.TimeOf("C show") - start, 0.6 * factor, kSlack);
    }
}

// Every duration, delay and block time here lasts three seconds or more, so a single wait that was
// not skipped would leave the promise pending.
TEST_F(ElementOrder, InstantTogglesSkipEveryWaitAndLeaveTheEndPoses) {
    auto& screen = MakeScreen("Menu");
    auto& a = AddElement(screen, "A", 5.0f);
    a.hasDelay = true;
    a.delayShow = 3;
    a.delayHide = 3;
    auto& b = AddElement<cs::HorizontalScreenElementAnimator>(screen, "B", 5.0f);
    b.blocksCompletely = false;
    b.blockDuration = 4;
    platform::RectOf(b.gameObject()).SetAnchoredPosition({40, 300});
    auto& c = AddElement<cs::FadeScreenElementAnimator>(screen, "C", 5.0f);
    auto* image = c.gameObject().AddComponent<platform::Image>();
    // A range other than 0 to 1 tells the animator's own end poses from plain transparent and
    // opaque.
    AnimatorOf<cs::FadeScreenElementAnimator>(c).fade = {0.2f, 0.9f};

    Promise<> show = screen.Toggle(true, true);
    EXPECT_TRUE(show.IsResolved());  // not a single frame
    EXPECT_FALSE(screen.IsAnimating());
    EXPECT_TRUE(screen.IsInteractable());
    // The "!" in the journal shows that the instant flag was passed on to the element's animator.
    EXPECT_EQ(journal.Count("A show!"), 1);
    EXPECT_EQ(a.transform().LocalScale(), (platform::Vec3{1, 1, 1}));
    EXPECT_EQ(platform::RectOf(b.gameObject()).AnchoredPosition(), (platform::Vec2{40, 300}));
    EXPECT_FLOAT_EQ(image->color.a, 0.9f);
    for (auto* e : {&a, &b, &c}) EXPECT_FALSE(e->IsAnimating());

    Promise<> hide = screen.Toggle(false, true);
    EXPECT_TRUE(hide.IsResolved());
    EXPECT_FALSE(screen.gameObject().ActiveSelf());
    for (auto* e : {&a, &b, &c}) EXPECT_FALSE(e->gameObject().ActiveSelf());
    EXPECT_EQ(a.transform().LocalScale(), (platform::Vec3{0, 0, 0}));
    // The hidden pose is reached even though the object is switched off in the same call: right of
    // the screen for B, the lower alpha for C.
    EXPECT_FLOAT_EQ(platform::RectOf(b.gameObject()).AnchoredPosition().x, 1080 + 200);
    EXPECT_FLOAT_EQ(image->color.a, 0.2f);
}

TEST_F(ElementOrder, AnElementSwitchedOffNeverShowsAndHidesWithoutAnimation) {
    // The element's own flag and the disabled component must have the same effect, so both go
    // through the same checks.
    enum class Off { Flag, Component };
    for (Off off : {Off::Flag, Off::Component}) {
        SCOPED_TRACE(off == Off::Flag ? "IsActive false" : "component disabled");
        journal.Clear();
        auto& screen = MakeScreen("Win");
        AddElement(screen, "Title", 0.1f);
        auto& next = AddElement(screen, "Next", 0.3f);
        AddElement(screen, "Coins", 0.1f);
        auto switchOff = [&](bool isOff) {
            if (off == Off::Flag)
                next.SetIsActive(!isOff);
            else
                next.SetEnabled(!isOff);
        };
        switchOff(true);

        double start = Now();
        ASSERT_TRUE(Settle(screen.Toggle(true)));
        // Title and Coins take 0.1 each. The 0.3 of the element that is off must not be waited
        // for, and its place in the middle would show if it were.
        EXPECT_NEAR(Now() - start, 0.2, kSlack);
        EXPECT_FALSE(next.gameObject().ActiveSelf());
        EXPECT_EQ(journal.Count("Next show"), 0);
        EXPECT_EQ(journal.Count("Coins show"), 1);
        ASSERT_TRUE(Settle(screen.Toggle(false)));

        // Shown while on, then switched off: the screen's hide drops it at once.
        switchOff(false);
        // The element has to be on for this show, so that it is really visible when it is switched
        // off before the hide.
        ASSERT_TRUE(Settle(screen.Toggle(true)));
        EXPECT_TRUE(next.gameObject().ActiveSelf());
        switchOff(true);
        journal.Clear();
        start = Now();
        ASSERT_TRUE(Settle(screen.Toggle(false)));
        // Again only the two others take time, while the element is dropped without a journal
        // entry and keeps its full scale.
        EXPECT_NEAR(Now() - start, 0.2, kSlack);
        EXPECT_EQ(journal.Count("Next hide"), 0);
        EXPECT_FALSE(next.gameObject().ActiveSelf());
        EXPECT_EQ(next.transform().LocalScale(), (platform::Vec3{1, 1, 1}));  // not animated
    }
}

TEST_F(ElementOrder, AnElementAlreadyInTheRequestedStateDoesNothing) {
    auto& screen = MakeScreen("Menu", true);
    auto& element = AddElement(screen, "Title", 0.3f);
    // An element counts as shown or hidden by whether its object is active. It is active here, so
    // the show resolves at once, and after SetActive(false) the hide does the same. The journal
    // stays empty because the animator is not called.
    EXPECT_TRUE(element.Toggle(true).IsResolved());
    element.gameObject().SetActive(false);
    EXPECT_TRUE(element.Toggle(false).IsResolved());
    EXPECT_TRUE(journal.entries.empty());
    EXPECT_FALSE(element.IsAnimating());
}

TEST_F(ElementOrder, HidingAnElementMidShowAbandonsTheShowPromise) {
    auto& screen = MakeScreen("Menu", true);
    auto& element = AddElement(screen, "Title", 0.4f);
    // Switched off by hand, because a show of an active element would do nothing.
    element.gameObject().SetActive(false);

    Promise<> show = element.Toggle(true);
    Run(0.2);
    ASSERT_TRUE(element.IsAnimating());
    // Taken in the middle of the 0.4 second show. The hide takes over and is the one that settles.
    Promise<> hide = element.Toggle(false);
    ASSERT_TRUE(Settle(hide));
    Run(1.0);
    // Waiting on the first promise would hang, so a caller has to follow the latest toggle.
    EXPECT_TRUE(show.IsPending());  // never resolves
    EXPECT_FALSE(element.IsAnimating());
    EXPECT_FALSE(element.gameObject().ActiveSelf());
    EXPECT_EQ(element.transform().LocalScale(), (platform::Vec3{0, 0, 0}));
}

// ---- registration ----

TEST_F(ElementOrder, RegisterKeepsEachElementOnceAndUnregisterRemovesIt) {
    auto& screen = MakeScreen("Menu");
    auto& a = AddElement(screen, "A", 0.1f);
    auto& b = AddElement(screen, "B", 0.1f);
    // AddElement has already registered both, so this is a second registration and must neither
    // add an entry nor change the order.
    screen.Register(&a, true);
    EXPECT_EQ(screen.Elements(), (std::vector<cs::ScreenElementController*>{&a, &b}));
    screen.Register(&a, false);
    EXPECT_EQ(screen.Elements(), (std::vector<cs::ScreenElementController*>{&b}));
    // Taking out an element that is no longer in the list changes nothing.
    screen.Register(&a, false);
    EXPECT_EQ(screen.Elements().size(), 1u);
}

TEST_F(ElementOrder, ElementsRegisterWithTheirNearestScreenAndLeaveWhenDestroyed) {
    auto& outer = MakeScreen("Win", true);
    auto& inner = MakeScreen("Skins", false, &outer.gameObject());  // inactive, nested
    // A plain object between the element and its screen. The search for a screen has to pass it
    // and stop at the inner one, even though that screen is inactive and the outer one lies
    // further up.
    auto* panel = world.CreateObject("Panel", &inner.transform());
    auto& deep = AddElement(inner, "Deep", 0.1f, panel);
    auto& top = AddElement(outer, "Top", 0.1f);
    EXPECT_EQ(inner.Elements(), (std::vector<cs::ScreenElementController*>{&deep}));
    EXPECT_EQ(outer.Elements(), (std::vector<cs::ScreenElementController*>{&top}));

    auto* loose = world.CreateObject("Loose")->AddComponent<cs::ScreenElementController>();
    loose->ToggleRegistration(true);  // no screen above: nothing happens
    EXPECT_EQ(outer.Elements().size(), 1u);

    world.Destroy(&top.gameObject());
    Tick();
    EXPECT_TRUE(outer.Elements().empty());
    // A screen left without elements must still finish its hide.
    EXPECT_TRUE(Settle(outer.Toggle(false)));
}

TEST_F(ElementOrder, AnElementDestroyedBeforeItsHiddenScreenEverShowedLeavesTheList) {
    // Under a screen that was never shown the element never woke, so no destroy callback runs.
    auto& screen = MakeScreen("Skins");
    auto& keep = AddElement(screen, "Keep", 0.1f);
    auto& gone = AddElement(screen, "Gone", 0.1f);
    world.Destroy(&gone.gameObject());
    Tick();
    EXPECT_EQ(screen.Elements(), (std::vector<cs::ScreenElementController*>{&keep}));
    // The show walks the whole list, so an entry left behind for the destroyed element would be
    // used here.
    ASSERT_TRUE(Settle(screen.Toggle(true)));
    EXPECT_TRUE(keep.gameObject().ActiveSelf());
}

TEST_F(ElementOrder, CollectingTakesActiveElementsInHierarchyOrderButNotThoseOfNestedScreens) {
    auto& screen = MakeScreen("Main", true);
    auto* group = world.CreateObject("Group", &screen.transform());
    auto& first = AddElement(screen, "First", 0.1f, group);
    auto& second = AddElement(screen, "Second", 0.1f);
    auto& hiddenOne = AddElement(screen, "Hidden", 0.1f);
    // AddElement has registered this one, so collecting must also drop elements that are in the
    // list but inactive.
    hiddenOne.gameObject().SetActive(false);
    auto& nested = MakeScreen("Settings", true, &screen.gameObject());
    AddElement(nested, "Nested", 0.1f);
    // Added last but placed below First, it is expected right after First. The order is that of
    // the tree, parents before their children, and not that of registration.
    auto& inside = AddElement(screen, "Inside", 0.1f, &first.gameObject());

    screen.CollectElements();
    EXPECT_EQ(screen.Elements(),
              (std::vector<cs::ScreenElementController*>{&first, &inside, &second}));
}

TEST_F(ElementOrder, TheAuthoringResetAddsAScaleAnimatorAndRegisters) {
    auto& screen = MakeScreen("Menu");
    auto* go = world.CreateObject("Fresh", &screen.transform());
    auto* element = go->AddComponent<cs::ScreenElementController>();
    EXPECT_FLOAT_EQ(element->animationDuration, 0);  // made from code
    EXPECT_FLOAT_EQ(element->blockDuration, 1);
    EXPECT_TRUE(element->blocksCompletely);
    EXPECT_TRUE(element->scaledTime);

    // Reset replaces the values of an element made from code, 0 for the animation and 1 for the
    // block time, with 0.3 each. It also adds the animator and enters the element in its screen's
    // list.
    element->Reset();
    EXPECT_FLOAT_EQ(element->animationDuration, 0.3f);
    EXPECT_FLOAT_EQ(element->blockDuration, 0.3f);
    EXPECT_EQ(element->animatorType.ToString(), "Scale");
    EXPECT_NE(dynamic_cast<cs::ScaleScreenElementAnimator*>(element->Animator()), nullptr);
    EXPECT_EQ(screen.Elements(), (std::vector<cs::ScreenElementController*>{element}));
}

TEST_F(ElementOrder, TheAnimatorCatalogueNamesEveryLibraryAnimatorByTitle) {
    struct Case {
        const char* title;
        const char* className;
    };
    const Case cases[] = {{"Fade", "FadeScreenElementAnimator"},
                          {"Horizontal Move", "HorizontalScreenElementAnimator"},
                          {"Vertical Move", "VerticalScreenElementAnimator"},
                          {"Scale", "ScaleScreenElementAnimator"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        cs::AnimatorType byTitle = cs::AnimatorType::Find(c.title);
        EXPECT_EQ(byTitle.ToString(), c.title);
        EXPECT_EQ(byTitle.assemblyName, c.className);
        // A lookup by class name must give the same entry as one by title.
        EXPECT_EQ(cs::AnimatorType::Find(c.className), byTitle);
        auto* go = world.CreateObject(c.title);
        cs::AbstractScreenElementAnimator* made = byTitle.AddTo(*go);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(go->GetComponent<cs::AbstractScreenElementAnimator>(), made);
    }
    // At least four, because the catalogue may hold further animators besides the ones listed
    // here.
    EXPECT_GE(cs::AnimatorType::All().size(), 4u);
    cs::AnimatorType unknown = cs::AnimatorType::Find("Spin");
    // An unknown name is no error. It gives an entry without a class name, and adding that to an
    // object returns null, which callers have to check.
    EXPECT_TRUE(unknown.assemblyName.empty());
    EXPECT_EQ(unknown.AddTo(*world.CreateObject("Nothing")), nullptr);
}

}  // namespace
}  // namespace stx_test
