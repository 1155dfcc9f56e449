#pragma once
// A world with one portrait canvas (1080 x 1920 pixels and reference) for driving real screens
// frame by frame, and a journal that screens and elements write their steps into.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include "library/screens/animators/fade_screen_element_animator.h"
#include "library/screens/animators/idle_animations.h"
#include "library/screens/animators/move_screen_element_animators.h"
#include "library/screens/animators/scale_screen_element_animator.h"
#include "library/screens/screen_controller.h"
#include "library/screens/screen_element_controller.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace stx_test {

namespace cs = corvane::screens;

// What happened, with the unscaled time it happened at.
struct Journal {
    struct Entry {
        std::string text;
        double time;
    };
    platform::World* world = nullptr;
    std::vector<Entry> entries;

    void Add(std::string text) { entries.push_back({std::move(text), world->time().unscaledTime}); }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const Entry& e : entries) out.push_back(e.text);
        return out;
    }
    // The time of the first entry with this text, or -1.
    double TimeOf(const std::string& text) const {
        for (const Entry& e : entries)
            if (e.text == text) return e.time;
        return -1;
    }
    int Count(const std::string& text) const {
        int n = 0;
        for (const Entry& e : entries) n += e.text == text;
        return n;
    }
    void Clear() { entries.clear(); }
};

// An element that notes when its pre-toggle (its start) and post-toggle (its end, after any
// delay or block time) run: "A show", "A show end"; instant toggles carry a '!'.
class JournalElement : public cs::ScreenElementController {
public:
    Journal* journal = nullptr;

protected:
    platform::Promise<> OnPreToggle(bool toggle, bool instantly) override {
        if (journal) journal->Add(Step(toggle, instantly));
        return cs::ScreenElementController::OnPreToggle(toggle, instantly);
    }
    platform::Promise<> OnPostToggle(bool toggle, bool instantly) override {
        if (journal) journal->Add(Step(toggle, instantly) + " end");
        return cs::ScreenElementController::OnPostToggle(toggle, instantly);
    }

private:
    std::string Step(bool toggle, bool instantly) const {
        return gameObject().Name() + (toggle ? " show" : " hide") + (instantly ? "!" : "");
    }
};

class ScreenTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;
    // Tweens and frame-polled waits may each start a frame late.
    static constexpr double kSlack = 3.5 * kFrame;

    ScreenTest() {
        world.GetSystem<platform::Input>().SetScreenSize({1080, 1920});
        world.GetSystem<platform::UiSystem>().readInput = false;
        canvasObject = world.CreateObject("Canvas");
        canvas = canvasObject->AddComponent<platform::Canvas>();
        scaler = canvasObject->AddComponent<platform::CanvasScaler>();
        journal.world = &world;
    }

    // A full-screen panel with a screen component; `shown` is how it is authored.
    template <class S = cs::ScreenController>
    S& MakeScreen(const std::string& name, bool shown = false,
                  platform::GameObject* parent = nullptr) {
        platform::GameObject* go =
            world.CreateObject(name, &(parent ? parent : canvasObject)->transform());
        platform::RectOf(*go).Stretch();
        S* screen = go->AddComponent<S>();
        go->SetActive(shown);
        screen->Initialize();
        return *screen;
    }

    // A 200 x 100 element under the screen (or under `parent`), registered with its screen.
    template <class A = cs::ScaleScreenElementAnimator>
    JournalElement& AddElement(cs::ScreenController& screen, const std::string& name,
                               float duration, platform::GameObject* parent = nullptr) {
        platform::GameObject* go =
            world.CreateObject(name, parent ? &parent->transform() : &screen.transform());
        platform::RectOf(*go).SetSizeDelta({200, 100});
        auto* element = go->AddComponent<JournalElement>();
        element->journal = &journal;
        element->animationDuration = duration;
        if constexpr (!std::is_same_v<A, void>)
            element->screenElementAnimator = go->AddComponent<A>();
        element->ToggleRegistration(true);
        return *element;
    }

    template <class A>
    static A& AnimatorOf(const cs::ScreenElementController& element) {
        auto* a = dynamic_cast<A*>(element.Animator());
        EXPECT_NE(a, nullptr);
        return *a;
    }

    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Tick(kFrame);
    }
    void Run(double seconds) { Tick(static_cast<int>(std::lround(seconds / kFrame))); }
    // Ticks until the promise settles; false if it is still pending after maxSeconds.
    template <class T>
    bool Settle(const platform::Promise<T>& promise, double maxSeconds = 10) {
        for (int i = 0; promise.IsPending() && i < maxSeconds / kFrame; ++i) world.Tick(kFrame);
        return !promise.IsPending();
    }
    double Now() const { return world.time().unscaledTime; }

    platform::World world;
    platform::GameObject* canvasObject = nullptr;
    platform::Canvas* canvas = nullptr;
    platform::CanvasScaler* scaler = nullptr;
    Journal journal;
};

inline platform::GameObject* FindChild(platform::GameObject& parent, const std::string& name) {
    platform::Transform* t = parent.transform().Find(name);
    return t ? &t->gameObject() : nullptr;
}

}  // namespace stx_test
