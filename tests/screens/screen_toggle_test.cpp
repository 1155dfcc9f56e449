// The screen toggle contract: the steps of a show and a hide, refused toggles, the input blocker,
// failures, and the hidable screen's nesting.

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/ui/button.h"
#include "screens/screen_fixture.h"

namespace stx_test {
namespace {

using platform::Promise;

// Writes the screen's own events and what they see into the journal.
void Watch(cs::ScreenController& screen, Journal& journal) {
    // The entry reads like "pre show root off blocked": the blocker is already up when these
    // handlers run, but a show has not switched the root on yet. Both arguments are captured by
    // reference and must outlive the screen's last toggle.
    screen.AddPreToggle([&screen, &journal](bool toggle, bool instantly) {
        journal.Add(std::string("pre ") + (toggle ? "show" : "hide") + (instantly ? "!" : "") +
                    (screen.gameObject().ActiveSelf() ? " root on" : " root off") +
                    (screen.IsInteractable() ? " open" : " blocked"));
    });
    // By this step the animating flag and the blocker are already cleared and a hide has switched
    // the root off, so the expected text is "still open" in both directions.
    screen.AddPostToggle([&screen, &journal](bool toggle, bool instantly) {
        journal.Add(std::string("post ") + (toggle ? "show" : "hide") + (instantly ? "!" : "") +
                    (screen.gameObject().ActiveSelf() ? " root on" : " root off") +
                    (screen.IsAnimating() ? " animating" : " still") +
                    (screen.IsInteractable() ? " open" : " blocked"));
    });
}

// A screen whose post-toggle step waits for the player, as the win screen's does.
class DecisionScreen : public cs::ScreenController {
public:
    // Stays pending until a test resolves it. The copy handed out below shares its state, so
    // resolving this member also completes the toggle that waits on it.
    Promise<> decision;

protected:
    Promise<> OnPostToggle(bool toggle, bool instantly) override {
        return cs::ScreenController::OnPostToggle(toggle, instantly).Then([this, toggle] {
            // Only a show waits for the decision; a hide passes straight through.
            return toggle ? decision : Promise<>::Resolved();
        });
    }
};

// An element that cannot show: its pre-toggle step fails.
class RefusingElement : public cs::ScreenElementController {
protected:
    Promise<> OnPreToggle(bool toggle, bool instantly) override {
        // Only the show fails. A screen's show first hides its elements instantly, and that pass
        // has to succeed for the failure to come from the show step itself.
        if (toggle) return Promise<>::Rejected("no sprite for the title");
        return Promise<>::Resolved();
    }
};

using ScreenToggle = ScreenTest;

TEST_F(ScreenToggle, ShowAndHideRunTheirStepsInOrderAndResolveAtTheEnd) {
    auto& screen = MakeScreen("Menu");
    Watch(screen, journal);
    auto& title = AddElement(screen, "Title", 0.3f);

    double start = Now();
    Promise<> show = screen.Toggle(true);
    EXPECT_TRUE(show.IsPending());
    // The target state flips as soon as the toggle is accepted, not when the animation ends; later
    // requests are compared with this new state.
    EXPECT_TRUE(screen.IsShowing());
    EXPECT_TRUE(screen.IsAnimating());
    EXPECT_FALSE(screen.IsInteractable());
    // No frame has passed yet, so the root is switched on within the Toggle call itself.
    EXPECT_TRUE(screen.gameObject().ActiveSelf());
    ASSERT_TRUE(Settle(show));
    EXPECT_NEAR(Now() - start, 0.3, kSlack);
    EXPECT_FALSE(screen.IsAnimating());
    EXPECT_TRUE(screen.IsInteractable());
    EXPECT_TRUE(title.gameObject().ActiveSelf());
    EXPECT_EQ(title.transform().LocalScale(), (platform::Vec3{1, 1, 1}));
    // After the pre event the element is first hidden instantly, marked by '!', so that its
    // animation starts from the hidden pose. The post event comes after the element's own end
    // step.
    EXPECT_EQ(
        journal.Texts(),
        (std::vector<std::string>{"pre show root off blocked", "Title hide!", "Title hide! end",
                                  "Title show", "Title show end", "post show root on still open"}));

    journal.Clear();
    start = Now();
    Promise<> hide = screen.Toggle(false);
    EXPECT_FALSE(screen.IsShowing());
    EXPECT_TRUE(screen.IsAnimating());
    ASSERT_TRUE(Settle(hide));
    EXPECT_NEAR(Now() - start, 0.3, kSlack);
    EXPECT_FALSE(screen.gameObject().ActiveSelf());
    EXPECT_FALSE(title.gameObject().ActiveSelf());
    EXPECT_FALSE(screen.IsAnimating());
    // A hide has no instant pass, because the elements already stand in their shown pose. The root
    // goes off before the post event, which therefore reports "root off".
    EXPECT_EQ(journal.Texts(),
              (std::vector<std::string>{"pre hide root on blocked", "Title hide", "Title hide end",
                                        "post hide root off still open"}));
}

TEST_F(ScreenToggle, APostToggleThatWaitsForThePlayerHoldsTheWholeToggle) {
    auto& screen = MakeScreen<DecisionScreen>("Win");
    AddElement(screen, "Next", 0.2f);

    Promise<> show = screen.Toggle(true);
    // Five times the element's 0.2 s, so anything still pending is waiting for the decision and
    // not for an animation.
    Run(1.0);
    EXPECT_TRUE(show.IsPending());
    EXPECT_FALSE(screen.IsAnimating());  // the elements are in place, the player decides
    EXPECT_TRUE(screen.IsInteractable());
    screen.decision.Resolve();
    // No tick is needed: resolving the decision runs the rest of the chain within the same call.
    EXPECT_TRUE(show.IsResolved());
}

TEST_F(ScreenToggle, AToggleWhileAnimatingIsRefusedAndTheSameStateResolvesAtOnce) {
    auto& screen = MakeScreen("Menu");
    Watch(screen, journal);
    AddElement(screen, "Title", 0.5f);

    Promise<> show = screen.Toggle(true);
    // 12 frames, well inside the 0.5 s animation.
    Run(0.2);
    Promise<> early = screen.Toggle(false);
    ASSERT_TRUE(early.IsRejected());
    EXPECT_EQ(early.ErrorText(), "Screen Menu is still animating.");
    EXPECT_TRUE(screen.IsShowing());  // untouched by the refusal
    // A request for the state the screen is already heading to is not refused, even in
    // mid-animation. The caller gets a resolved promise at once, although the screen is not in
    // place yet.
    EXPECT_TRUE(screen.Toggle(true).IsResolved());
    // Neither the refused toggle nor the repeated one has run the pre event again.
    EXPECT_EQ(journal.Count("pre show root off blocked"), 1);

    ASSERT_TRUE(Settle(show));
    Promise<> hide = screen.Toggle(false);
    EXPECT_TRUE(hide.IsPending());
    // The same rule in the other direction: during a hide, a show is refused and a second hide
    // resolves.
    Promise<> back = screen.Toggle(true);
    ASSERT_TRUE(back.IsRejected());
    EXPECT_EQ(back.ErrorText(), "Screen Menu is still animating.");
    EXPECT_TRUE(screen.Toggle(false).IsResolved());
    ASSERT_TRUE(Settle(hide));
    EXPECT_FALSE(screen.gameObject().ActiveSelf());
    // Once the hide is over a new show is accepted. Settle also returns true for a rejected
    // promise, so this checks only that the toggle finishes.
    EXPECT_TRUE(Settle(screen.Toggle(true)));
}

TEST_F(ScreenToggle, RequestsForTheStateItIsInResolveAtOnceAndRunNoStep) {
    struct Case {
        bool authoredShown;
        bool toggle;
    };
    // Both cases run in one world, so the journal is cleared each time and the screens get
    // different names.
    for (Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.authoredShown ? "shown screen, show" : "hidden screen, hide");
        journal.Clear();
        auto& screen = MakeScreen(c.authoredShown ? "Shown" : "Hidden", c.authoredShown);
        Watch(screen, journal);
        auto& element = AddElement(screen, "Title", 0.3f);

        EXPECT_EQ(screen.IsShowing(), c.authoredShown);  // from the authored active flag
        EXPECT_TRUE(screen.Toggle(c.toggle).IsResolved());
        EXPECT_FALSE(screen.IsAnimating());
        // The screen's events and the element's steps write to the same journal, so an empty one
        // shows that neither ran.
        EXPECT_TRUE(journal.entries.empty());
        // The blocker object is created on first use, and a request that changes nothing does not
        // get that far.
        EXPECT_EQ(FindChild(screen.gameObject(), "Blocker"), nullptr);
        EXPECT_EQ(screen.gameObject().ActiveSelf(), c.authoredShown);
        EXPECT_TRUE(element.gameObject().ActiveSelf());  // nobody touched it
    }
}

TEST_F(ScreenToggle, AScreenSwitchedOffIgnoresTogglesBothWays) {
    auto& hidden = MakeScreen("Hidden");
    auto& shown = MakeScreen("Shown", true);
    Watch(hidden, journal);
    Watch(shown, journal);
    // This switches off the controller, not its game object: the shown screen's root stays active
    // below.
    hidden.SetIsActive(false);
    shown.SetIsActive(false);

    // Both requests ask for the opposite state. A request for the current state would resolve at
    // once anyway and prove nothing about the switch.
    EXPECT_TRUE(hidden.Toggle(true).IsResolved());
    EXPECT_TRUE(shown.Toggle(false).IsResolved());
    // Gives any work put off to the next frame a chance to show up before the state is checked.
    Tick();
    EXPECT_FALSE(hidden.IsShowing());
    EXPECT_FALSE(hidden.gameObject().ActiveSelf());
    EXPECT_TRUE(shown.IsShowing());
    EXPECT_TRUE(shown.gameObject().ActiveSelf());
    EXPECT_TRUE(journal.entries.empty());
}

TEST_F(ScreenToggle, AScreenWithoutElementsRaisesAndLiftsItsBlockerAndRunsBothSteps) {
    auto& screen = MakeScreen("Empty");
    Watch(screen, journal);

    Promise<> show = screen.Toggle(true);
    EXPECT_TRUE(show.IsResolved());  // nothing to wait for
    EXPECT_EQ(journal.Texts(), (std::vector<std::string>{"pre show root off blocked",
                                                         "post show root on still open"}));
    // The blocker goes up even though there is nothing to animate. It stays behind as an inactive
    // child, which is the one child counted below.
    platform::GameObject* blocker = FindChild(screen.gameObject(), "Blocker");
    ASSERT_NE(blocker, nullptr);
    EXPECT_FALSE(blocker->ActiveSelf());
    EXPECT_EQ(screen.gameObject().transform().ChildCount(), 1);

    // Handlers taken off are not called again.
    int calls = 0;
    // The returned number is the handle for taking the handler off again. Pre and post handlers
    // are removed through separate calls.
    int pre = screen.AddPreToggle([&calls](bool, bool) { ++calls; });
    int post = screen.AddPostToggle([&calls](bool, bool) { ++calls; });
    screen.RemovePreToggle(pre);
    screen.RemovePostToggle(post);
    EXPECT_TRUE(screen.Toggle(false).IsResolved());
    EXPECT_EQ(calls, 0);
}

TEST_F(ScreenToggle, TheBlockerCoversTheScreenOnTopAndSwallowsTouchesWhileAnimating) {
    auto& screen = MakeScreen("Menu");
    auto& play = AddElement(screen, "Play", 0.4f);
    play.gameObject().AddComponent<platform::Image>();
    auto* button = play.gameObject().AddComponent<platform::Button>();
    int clicks = 0;
    button->onClick.AddListener([&clicks] { ++clicks; });
    auto& ui = world.GetSystem<platform::UiSystem>();

    Promise<> show = screen.Toggle(true);
    // 18 frames, or 0.3 s of the 0.4 s animation, so the blocker must still be up.
    Run(0.3);
    platform::GameObject* blocker = FindChild(screen.gameObject(), "Blocker");
    ASSERT_NE(blocker, nullptr);
    EXPECT_TRUE(blocker->ActiveSelf());
    // The last sibling lies on top, so the blocker gets the touch before the screen's elements do.
    EXPECT_EQ(blocker->transform().GetSiblingIndex(), screen.transform().ChildCount() - 1);
    auto& rect = *blocker->GetComponent<platform::RectTransform>();
    // Anchors at opposite corners of the parent with no size difference and no offset make the
    // blocker exactly as large as the screen, whatever that size is.
    EXPECT_EQ(rect.AnchorMin(), (platform::Vec2{0, 0}));
    EXPECT_EQ(rect.AnchorMax(), (platform::Vec2{1, 1}));
    EXPECT_EQ(rect.SizeDelta(), (platform::Vec2{0, 0}));
    EXPECT_EQ(rect.AnchoredPosition(), (platform::Vec2{0, 0}));
    auto* image = blocker->GetComponent<platform::Image>();
    ASSERT_NE(image, nullptr);
    // Fully transparent, so the player sees nothing, yet it remains a raycast target and takes the
    // touch.
    EXPECT_EQ(image->color, (platform::Color{0, 0, 0, 0}));
    EXPECT_TRUE(image->raycastTarget);
    EXPECT_FALSE(ui.ClickOnScreen(*button));
    EXPECT_EQ(clicks, 0);

    ASSERT_TRUE(Settle(show));
    // The blocker is switched off and not destroyed, so this pointer stays valid for the checks
    // that follow.
    EXPECT_FALSE(blocker->ActiveSelf());
    EXPECT_TRUE(ui.ClickOnScreen(*button));
    EXPECT_EQ(clicks, 1);

    // Raised by hand, as screens do while they wait for an ad.
    screen.ToggleInteractable(false);
    EXPECT_FALSE(screen.IsInteractable());
    EXPECT_FALSE(ui.ClickOnScreen(*button));
    screen.ToggleInteractable(true);
    EXPECT_TRUE(screen.IsInteractable());
    EXPECT_EQ(FindChild(screen.gameObject(), "Blocker"), blocker);  // made once
}

TEST_F(ScreenToggle, AnElementWithEnableInteractionsLiftsTheBlockerWhenItsTurnComes) {
    auto& screen = MakeScreen("Menu");
    AddElement(screen, "Title", 0.3f);
    AddElement(screen, "Buttons", 0.3f).enableInteractions = true;

    Promise<> show = screen.Toggle(true);
    // Halfway through Title's 0.3 s, before Buttons has its turn.
    Run(0.15);
    EXPECT_FALSE(screen.IsInteractable());
    // Waits for the journal entry instead of a fixed time, because a step may start a few frames
    // late. TimeOf gives -1 until the entry exists, and the loop gives up after 60 frames, one
    // second.
    for (int i = 0; i < 60 && journal.TimeOf("Buttons show") < 0; ++i) Tick();
    ASSERT_GE(journal.TimeOf("Buttons show"), 0);
    // Animating and interactable are separate states: here the player may already press buttons
    // while the last element is still moving in.
    EXPECT_TRUE(screen.IsAnimating());
    EXPECT_TRUE(screen.IsInteractable());
    ASSERT_TRUE(Settle(show));
    EXPECT_TRUE(screen.IsInteractable());
}

TEST_F(ScreenToggle, WithoutInputBlockingNoBlockerIsEverMade) {
    auto& screen = MakeScreen("Overlay");
    // Set after Initialize but before the first toggle, which is early enough to keep the blocker
    // from being created.
    screen.blockInputWhileAnimating = false;
    AddElement(screen, "Fade", 0.3f);

    Promise<> show = screen.Toggle(true);
    Run(0.1);
    EXPECT_TRUE(screen.IsAnimating());
    EXPECT_TRUE(screen.IsInteractable());
    // The flag also overrides a request made by hand: the screen stays interactable and still gets
    // no blocker.
    screen.ToggleInteractable(false);
    EXPECT_TRUE(screen.IsInteractable());
    ASSERT_TRUE(Settle(show));
    EXPECT_EQ(FindChild(screen.gameObject(), "Blocker"), nullptr);
}

TEST_F(ScreenToggle, WaitForCompletionHoldsWhileTheScreenAnimates) {
    auto& screen = MakeScreen("Menu");
    AddElement(screen, "Title", 0.3f);
    // Returns a predicate that reads the live state at each call and is true while the screen
    // animates, despite the name. It can be taken before the toggle starts and asked again
    // afterwards.
    auto animating = screen.WaitForCompletion();
    EXPECT_FALSE(animating());
    Promise<> show = screen.Toggle(true);
    Tick();
    EXPECT_TRUE(animating());
    ASSERT_TRUE(Settle(show));
    EXPECT_FALSE(animating());
}

TEST_F(ScreenToggle, AFailingElementIsLoggedAndLeavesTheScreenAnimatingAndBlocked) {
    platform::LogCapture log;
    auto& screen = MakeScreen("Skins");
    AddElement(screen, "Header", 0.1f);
    // Built by hand because AddElement always creates a JournalElement. The element still needs
    // its registration call at the end, or the screen would not include it.
    auto* go = world.CreateObject("Title", &screen.transform());
    platform::RectOf(*go);
    auto* broken = go->AddComponent<RefusingElement>();
    // With an animator in place, the refused pre-toggle is the only reason this element can fail.
    broken->screenElementAnimator = go->AddComponent<cs::ScaleScreenElementAnimator>();
    broken->ToggleRegistration(true);

    Promise<> show = screen.Toggle(true);
    ASSERT_TRUE(Settle(show));
    EXPECT_TRUE(show.IsResolved());  // the screen's own toggle catches the failure
    // The failure is logged twice: once under the element's name, and once by the screen under its
    // own name with the same reason.
    EXPECT_TRUE(log.Contains("Error in Title:", platform::LogLevel::Error));
    EXPECT_TRUE(log.Contains("no sprite for the title", platform::LogLevel::Error));
    EXPECT_TRUE(log.Contains("[ScreenController] Skins no sprite for the title",
                             platform::LogLevel::Error));
    // The failure cuts the show short before the steps that clear the animating flag and lift the
    // blocker. Both remain, so the hide below is refused.
    EXPECT_TRUE(screen.IsAnimating());
    EXPECT_FALSE(screen.IsInteractable());
    Promise<> hide = screen.Toggle(false);
    ASSERT_TRUE(hide.IsRejected());
    EXPECT_EQ(hide.ErrorText(), "Screen Skins is still animating.");

    // Toggled on its own, the element hands its failure on.
    go->SetActive(false);
    Promise<> alone = broken->Toggle(true);
    ASSERT_TRUE(alone.IsRejected());
    EXPECT_EQ(alone.ErrorText(), "no sprite for the title");
}

TEST_F(ScreenToggle, AnElementWithoutAnAnimatorFailsLikeAFailingElement) {
    platform::LogCapture log;
    auto& screen = MakeScreen("Menu");
    // With void as the animator type, AddElement compiles out the step that adds one and leaves
    // the element's animator unset.
    AddElement<void>(screen, "Bare", 0.1f);

    Settle(screen.Toggle(true));
    EXPECT_TRUE(log.Contains("Error in Bare:", platform::LogLevel::Error));
    EXPECT_TRUE(log.Contains("Animator is null on Bare", platform::LogLevel::Error));
    Promise<> hide = screen.Toggle(false);
    Settle(hide);
    EXPECT_TRUE(hide.IsResolved());
    EXPECT_TRUE(log.Contains("[ScreenController] Menu Animator is null on Bare",
                             platform::LogLevel::Error));
    EXPECT_TRUE(screen.IsAnimating());
    // A request for the current state would resolve even in mid-animation, so this rejection shows
    // that the screen now counts as hidden and still as animating.
    EXPECT_TRUE(screen.Toggle(true).IsRejected());
}

TEST_F(ScreenToggle, TwoHidesOfAHidableScreenNeedOneUnhide) {
    auto& screen = MakeScreen<cs::HidableScreenController>("Gameplay", true);
    auto& coins = AddElement(screen, "Coins", 0.3f);

    EXPECT_TRUE(screen.TryHide().IsResolved());  // instant
    EXPECT_TRUE(screen.IsHidden());
    EXPECT_FALSE(screen.gameObject().ActiveSelf());
    EXPECT_TRUE(screen.TryHide().IsResolved());  // no longer showing: not counted
    // Only the first hide is counted, because the second found the screen no longer showing. If
    // both counted, the single unhide below would leave the screen hidden.
    EXPECT_EQ(screen.HideSemaphore(), 1);

    EXPECT_TRUE(screen.TryUnhide().IsResolved());
    EXPECT_FALSE(screen.IsHidden());
    EXPECT_TRUE(screen.IsShowing());
    EXPECT_TRUE(screen.gameObject().ActiveSelf());
    EXPECT_TRUE(coins.gameObject().ActiveSelf());
    // The unhide has to bring the elements back to their full pose as well, not just switch the
    // root on, and it does so without a frame passing.
    EXPECT_EQ(coins.transform().LocalScale(), (platform::Vec3{1, 1, 1}));

    // Nothing left to undo.
    EXPECT_TRUE(screen.TryUnhide().IsResolved());
    // A surplus unhide does not push the counter below zero, where it would cancel out a later
    // hide.
    EXPECT_EQ(screen.HideSemaphore(), 0);
    EXPECT_TRUE(screen.IsShowing());
}

TEST_F(ScreenToggle, AHidableScreenThatIsNotShownIgnoresHideRequests) {
    auto& screen = MakeScreen<cs::HidableScreenController>("Gameplay");
    EXPECT_TRUE(screen.TryHide().IsResolved());
    // The ignored request must not be counted, or the unhide below would have something to undo
    // and could show a screen that nobody had shown.
    EXPECT_EQ(screen.HideSemaphore(), 0);
    EXPECT_FALSE(screen.IsHidden());
    EXPECT_TRUE(screen.TryUnhide().IsResolved());
    EXPECT_FALSE(screen.IsShowing());
}

}  // namespace
}  // namespace stx_test
