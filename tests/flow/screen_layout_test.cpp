// Every screen of the real game laid out at phone and desktop sizes: what a finger can press
// and what the eye reads never overlap one another, stay on screen and above the banner strip,
// and every text stands out from what lies behind it.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "flow/booted_game.h"
#include "game/flow/signals.h"
#include "game/player/player_controller.h"
#include "game/skins/skin_managers.h"
#include "game/skins/skin_selection.h"
#include "game/skins/ultimate_character_screen.h"
#include "game/ui/screens.h"
#include "game/world/world_progress_view.h"
#include "library/persistence/data_model.h"
#include "library/persistence/skin_data_models.h"
#include "library/screens/screen_controller.h"
#include "platform/physics/rigidbody.h"
#include "platform/ragdoll/active_ragdoll.h"
#include "platform/render/camera.h"
#include "platform/sdk/publisher_sdk.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace {

using platform::ScreenRect;

// One thing on screen: a control (with everything drawn inside it) or a text on its own.
struct Element {
    std::string name;
    ScreenRect rect;
    const platform::GameObject* object = nullptr;
};

std::string PathOf(const platform::GameObject& go) {
    std::string path = go.Name();
    for (auto* t = go.transform().Parent(); t; t = t->Parent())
        path = t->gameObject().Name() + "/" + path;
    return path;
}

bool Inside(const platform::GameObject& go, const platform::GameObject& root) {
    for (const platform::Transform* t = &go.transform(); t; t = t->Parent())
        if (&t->gameObject() == &root) return true;
    return false;
}

bool Overlap(const ScreenRect& a, const ScreenRect& b) {
    constexpr float kSlack = 1;  // neighbours that touch are fine
    return a.x + kSlack < b.x + b.width && b.x + kSlack < a.x + a.width &&
           a.y + kSlack < b.y + b.height && b.y + kSlack < a.y + a.height;
}

// The ink of a text: its laid-out size placed in its box by its alignment.
ScreenRect InkOf(const platform::Text& text, const ScreenRect& box) {
    platform::Vec2 size = text.PreferredSize();
    float scale = text.fontSize > 0 ? text.ResolvedFontSize() / text.fontSize : 1;
    float w = std::min(size.x * scale, box.width), h = std::min(size.y * scale, box.height);
    int a = static_cast<int>(text.alignment);  // upper, middle, lower rows of left, centre, right
    float fx = (a % 3) * 0.5f, fy = 1 - (a / 3) * 0.5f;
    return {box.x + (box.width - w) * fx, box.y + (box.height - h) * fy, w, h};
}

// WCAG relative luminance and contrast.
float Luminance(platform::Color c) {
    auto channel = [](float v) {
        return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * channel(c.r) + 0.7152f * channel(c.g) + 0.0722f * channel(c.b);
}
float Contrast(platform::Color a, platform::Color b) {
    float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}
platform::Color Over(platform::Color top, float alpha, platform::Color under) {
    return {top.r * alpha + under.r * (1 - alpha), top.g * alpha + under.g * (1 - alpha),
            top.b * alpha + under.b * (1 - alpha), 1};
}

struct Size {
    int width, height;
};

class ScreenLayoutTest : public stumbrix::testing::BootedGame,
                         public ::testing::WithParamInterface<Size> {
protected:
    void Configure(stumbrix::GameOptions& options, platform::World& world) override {
        platform::SdkConfig sdk;
        sdk.initDelay = 0;
        sdk.consentGiven = true;
        sdk.interstitialFill = 0;
        sdk.rewardedLoad = 0.2f;
        sdk.rewardedSeconds = 0.5f;
        options.sdk = sdk;
        world.GetSystem<platform::Input>().SetScreenSize(
            {static_cast<float>(GetParam().width), static_cast<float>(GetParam().height)});
    }

    // Lets every screen and element finish moving in.
    void Settle() {
        RunUntil(
            [&] {
                for (auto* s : world_->FindObjectsOfType<corvane::screens::ScreenController>())
                    if (s->IsAnimating()) return false;
                return true;
            },
            5);
        Run(1.5);
    }

    float Alpha(const platform::GameObject& go) const { return platform::GroupStateOf(go).alpha; }

    // Seen by the player: active, not faded out, inside the viewports that clip it, and not
    // behind anything drawn after it. `rect` is clipped to what shows. The publisher SDK's own
    // banner and dialogs are its business, not the game's layout.
    bool Seen(const platform::GameObject& go, ScreenRect& rect) {
        if (PathOf(go).rfind("Publisher SDK/", 0) == 0) return false;
        if (!go.ActiveInHierarchy() || Alpha(go) < 0.05f) return false;
        for (const platform::Transform* t = go.transform().Parent(); t; t = t->Parent())
            if (t->gameObject().GetComponent<platform::RectMask>()) {
                auto m = platform::RectOf(const_cast<platform::GameObject&>(t->gameObject()))
                             .ScreenRectangle();
                float x0 = std::max(rect.x, m.x), y0 = std::max(rect.y, m.y);
                float x1 = std::min(rect.x + rect.width, m.x + m.width);
                float y1 = std::min(rect.y + rect.height, m.y + m.height);
                rect = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
            }
        if (rect.width < 2 || rect.height < 2) return false;
        auto hit = world_->GetSystem<platform::UiSystem>().Raycast(rect.Center());
        if (!hit.object || Inside(*hit.object, go)) return true;
        auto mine = order_.find(&go), theirs = order_.find(hit.object);
        return mine != order_.end() && theirs != order_.end() && theirs->second < mine->second;
    }
    // The screen an object belongs to: its nearest ancestor that is a screen, or its root.
    static const platform::GameObject* ScreenOf(const platform::GameObject& go) {
        const platform::GameObject* last = &go;
        for (const platform::Transform* t = &go.transform(); t; t = t->Parent()) {
            if (t->gameObject().GetComponent<corvane::screens::ScreenController>())
                return &t->gameObject();
            last = &t->gameObject();
        }
        return last;
    }
    // Every object's place in the order the UI draws it (a parent before its children,
    // siblings in order); objects of different canvases are kept apart by the canvas.
    void Number(const platform::Transform& t, int& next) {
        order_[&t.gameObject()] = next++;
        for (int i = 0; i < t.ChildCount(); ++i) Number(*t.GetChild(i), next);
    }
    void NumberAll() {
        order_.clear();
        int next = 0;
        std::vector<const platform::Transform*> roots;
        for (auto* c : world_->FindObjectsOfType<platform::Canvas>()) {
            const platform::Transform* t = &c->gameObject().transform();
            while (t->Parent()) t = t->Parent();
            if (std::find(roots.begin(), roots.end(), t) == roots.end()) roots.push_back(t);
        }
        for (auto* root : roots) {
            next += 1'000'000;
            Number(*root, next);
        }
    }

    std::vector<Element> Elements() {
        NumberAll();
        std::vector<Element> out;
        std::vector<const platform::GameObject*> controls;
        for (auto* b : world_->FindObjectsOfType<platform::Selectable>()) {
            auto& go = b->gameObject();
            auto rect = platform::RectOf(go).ScreenRectangle();
            if (!Seen(go, rect)) continue;
            out.push_back({PathOf(go), rect, &go});
            controls.push_back(&go);
        }
        // The world progress panel reads as one thing.
        for (auto* v : world_->FindObjectsOfType<stumbrix::WorldProgressView>()) {
            auto& go = v->gameObject();
            auto rect = platform::RectOf(go).ScreenRectangle();
            if (!Seen(go, rect)) continue;
            out.push_back({PathOf(go), rect, &go});
            controls.push_back(&go);
        }
        for (auto* t : world_->FindObjectsOfType<platform::Text>()) {
            auto& go = t->gameObject();
            if (t->GetText().empty() || t->color.a < 0.05f) continue;
            // A copy of a text drawn behind it as its shadow is part of that text.
            if (auto* p = go.transform().Parent())
                if (auto* pt = p->gameObject().GetComponent<platform::Text>();
                    pt && pt->GetText() == t->GetText())
                    continue;
            auto ink = InkOf(*t, platform::RectOf(go).ScreenRectangle());
            if (!Seen(go, ink)) continue;
            if (std::any_of(controls.begin(), controls.end(),
                            [&](auto* c) { return Inside(go, *c); }))
                continue;
            out.push_back({PathOf(go), ink, &go});
        }
        if (auto character = CharacterRect()) out.push_back({"the character", *character, nullptr});
        auto& sdk = platform::PublisherSdk::Of(*world_);
        if (sdk.IsCrossPromoShown())
            if (auto* area = world_->Find("Cross Promo Area"))
                if (area->ActiveInHierarchy())
                    out.push_back({"the cross-promotion tile",
                                   platform::RectOf(*area).ScreenRectangle(), area});
        return out;
    }

    // Objects in the order the UI draws them (a parent before its children, siblings in order).
    static void DrawOrder(const platform::Transform& t,
                          std::vector<const platform::GameObject*>& out) {
        out.push_back(&t.gameObject());
        for (int i = 0; i < t.ChildCount(); ++i) DrawOrder(*t.GetChild(i), out);
    }

    // Where the character stands on screen: its bones' box, grown by a limb's thickness.
    std::optional<ScreenRect> CharacterRect() {
        auto* player = world_->FindObjectOfType<stumbrix::PlayerController>();
        auto* camera = platform::Camera::Main(*world_);
        if (!player || !camera || !player->GetRagdoll()) return std::nullopt;
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const auto& m : player->GetRagdoll()->Muscles()) {
            if (!m.rigidbody) continue;
            platform::Vec3 p = camera->WorldToScreenPoint(m.rigidbody->transform().Position());
            if (p.z <= 0) continue;
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        if (x1 < x0) return std::nullopt;
        float pad = 0.06f * (y1 - y0);
        ScreenRect rect{x0 - pad, y0 - pad, x1 - x0 + 2 * pad, y1 - y0 + 2 * pad};
        // Behind a screen's cover (a dimmed background, a panel) it is not what the eye reads.
        auto hit = world_->GetSystem<platform::UiSystem>().Raycast(rect.Center());
        if (hit.object && ScreenOf(*hit.object)->GetComponent<corvane::screens::ScreenController>())
            return std::nullopt;
        return rect;
    }

    // A text's colour against the colour behind it: the last image drawn before it under its
    // middle, laid over white and over black when it lets the scene through. A text straight
    // over the scene must carry its own shadow (a copy of itself in a contrasting colour).
    void CheckContrast(const std::string& state, const Element& e) {
        auto* text = e.object ? e.object->GetComponent<platform::Text>() : nullptr;
        if (!text) return;
        const platform::Transform* root = &e.object->transform();
        while (root->Parent()) root = root->Parent();
        std::vector<const platform::GameObject*> order;
        DrawOrder(*root, order);
        const platform::Image* backing = nullptr;
        for (const platform::GameObject* go : order) {
            if (go == e.object) break;
            auto* image = go->GetComponent<platform::Image>();
            if (!image || !image->Enabled() || !go->ActiveInHierarchy() ||
                image->color.a * Alpha(*go) < 0.3f)
                continue;
            auto r = platform::RectOf(const_cast<platform::GameObject&>(*go)).ScreenRectangle();
            auto c = e.rect.Center();
            if (c.x >= r.x && c.x <= r.x + r.width && c.y >= r.y && c.y <= r.y + r.height)
                backing = image;
        }
        if (!backing) {
            bool shadowed = false;
            for (auto* t : world_->FindObjectsOfType<platform::Text>())
                if (t != text && t->GetText() == text->GetText() &&
                    Contrast(t->color, text->color) >= 4.5f && t->gameObject().ActiveInHierarchy())
                    shadowed = true;
            EXPECT_TRUE(shadowed) << state << ": \"" << text->GetText() << "\" (" << e.name
                                  << ") sits on the 3D scene with no backing or shadow";
            return;
        }
        float a = std::min(1.0f, backing->color.a * Alpha(backing->gameObject()));
        float worst = std::min(Contrast(text->color, Over(backing->color, a, {1, 1, 1, 1})),
                               Contrast(text->color, Over(backing->color, a, {0, 0, 0, 1})));
        EXPECT_GE(worst, 4.5f) << state << ": \"" << text->GetText() << "\" (" << e.name
                               << ") against " << PathOf(backing->gameObject());
    }

    // `mustShow`: names of objects the state must leave in sight (not covered by a panel).
    void Check(const std::string& state, const std::vector<std::string>& mustShow = {}) {
        SCOPED_TRACE(fmt::format("{} at {}x{}", state, GetParam().width, GetParam().height));
        auto elements = Elements();
        ASSERT_FALSE(elements.empty()) << state << ": nothing on screen";
        for (const auto& name : mustShow)
            EXPECT_TRUE(std::any_of(elements.begin(), elements.end(),
                                    [&](const Element& e) {
                                        return e.name.ends_with("/" + name) ||
                                               e.name.find("/" + name + "/") != std::string::npos;
                                    }))
                << state << ": " << name << " is hidden";
        auto& sdk = platform::PublisherSdk::Of(*world_);
        float w = static_cast<float>(GetParam().width), h = static_cast<float>(GetParam().height);
        float banner = sdk.IsBannerShown() ? sdk.BannerHeightFraction() * h : 0;
        for (size_t i = 0; i < elements.size(); ++i) {
            const auto& e = elements[i];
            if (!e.object) continue;  // the character walks where it walks
            EXPECT_TRUE(e.rect.x >= -1 && e.rect.y >= banner - 1 &&
                        e.rect.x + e.rect.width <= w + 1 && e.rect.y + e.rect.height <= h + 1)
                << state << ": " << e.name << " leaves the screen or meets the banner (" << e.rect.x
                << "," << e.rect.y << " " << e.rect.width << "x" << e.rect.height << ", banner "
                << banner << ")";
            for (size_t j = i + 1; j < elements.size(); ++j)
                // Buttons under the character's feet are fine; words over it are not.
                if (e.object || elements[j].object->GetComponent<platform::Text>()) {
                    EXPECT_FALSE(Overlap(e.rect, elements[j].rect))
                        << state << ": " << e.name << " overlaps " << elements[j].name;
                }
            CheckContrast(state, e);
        }
    }

    std::unordered_map<const platform::GameObject*, int> order_;

    void WinLevel() {
        session_->GameContainer()->Signals().TryFire(stumbrix::PlayerFinishSignal{true});
    }
    // Wins the level and moves on as a player would, letting any skin on offer go by.
    void NextLevel() {
        WinLevel();
        ASSERT_TRUE(RunUntil([&] { return !session_->IsLevelPlaying(); }, 20));
        ASSERT_TRUE(RunUntil(
            [&] {
                for (const char* role : {"SkinNotNow", "Next"})
                    if (PressButton(role, 0)) break;
                return session_->IsLevelPlaying();
            },
            30));
    }
};

TEST_P(ScreenLayoutTest, NothingOverlapsLeavesTheScreenOrFadesIntoItsBackground) {
    // A first launch: the tap tutorial, its win, the hold tutorial.
    ASSERT_TRUE(session_->IsLevelPlaying());
    Settle();
    Check("the tap tutorial");
    WinLevel();
    ASSERT_TRUE(
        RunUntil([&] { return session_->CurrentScreen() == stumbrix::FlowScreen::Win; }, 20));
    Settle();
    Check("the win screen");
    Press("Next");
    ASSERT_TRUE(RunUntil([&] { return session_->IsLevelPlaying(); }, 20));
    Settle();
    Check("the hold tutorial");
    ASSERT_NO_FATAL_FAILURE(NextLevel());
    Settle();
    Check("a level in play");

    Press("Home");
    ASSERT_TRUE(
        RunUntil([&] { return session_->CurrentScreen() == stumbrix::FlowScreen::Main; }, 20));
    Settle();
    Check("the main screen");
    Press("Settings");
    Settle();
    Check("the settings screen");
    auto& settings = Resolve<stumbrix::SettingsScreenController>();
    settings.Toggle(false, false, 1).Done();
    Settle();
    auto* panel = world_->FindObjectOfType<stumbrix::SkinSelectionController>(true);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->openButton, nullptr);
    PressAt(platform::RectOf(panel->openButton->gameObject()).ScreenRectangle());
    Settle();
    Check("the characters panel", {"Coins", "Settings Button"});
}

TEST_P(ScreenLayoutTest, TheLegendaryScreenKeepsItsChoicesClearOfEachOtherAndOfTheBanner) {
    // One counted win from a legendary offer (classic half-way after the fifth presentation, the
    // first legendary skin a level short), with a video ready.
    auto& mediator = Resolve<stumbrix::IUltimateSkinManager>();
    ASSERT_TRUE(RunUntil([&] { return mediator.CanPlayRv(); }, 5));
    auto* classic = world_->FindObjectOfType<corvane::SkinDefaultDataModel>(true);
    auto* ultimate = world_->FindObjectOfType<corvane::SkinUltimateDataModel>(true);
    ASSERT_TRUE(classic && ultimate);
    classic->SetUnlockedSkinsAmount(6);
    classic->SetUnlockSkinProgression(2);
    Resolve<corvane::DataModel>().SetClassicSkinsPresented(5);
    ultimate->SetUnlockedSkinsAmount(0);
    ultimate->SetUnlockSkinProgression(
        Resolve<stumbrix::UltimateSkinManager>().Settings().unlockSkinLevelAmount[0] - 1);
    WinLevel();
    auto& screen = Resolve<stumbrix::UltimateCharacterScreenController>();
    ASSERT_TRUE(RunUntil([&] { return screen.IsShowing() && screen.IsChoicePending(); }, 10));
    Settle();
    Check("the legendary offer");
    Press("UltimateWatch");
    auto& sdk = platform::PublisherSdk::Of(*world_);
    ASSERT_TRUE(RunUntil([&] { return sdk.OpenDialog() == platform::SdkDialog::Rewarded; }, 5));
    ASSERT_TRUE(PressSdk("Close"));
    ASSERT_TRUE(RunUntil(
        [&] {
            return screen.activateScreenElement &&
                   screen.activateScreenElement->gameObject().ActiveInHierarchy();
        },
        5));
    Settle();
    Check("the legendary character revealed", {"Wear Button", "Keep Button"});
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenLayoutTest,
                         ::testing::Values(Size{540, 960}, Size{1080, 1920}, Size{1280, 720},
                                           Size{1920, 1080}),
                         [](const auto& info) {
                             return fmt::format("{}x{}", info.param.width, info.param.height);
                         });

}  // namespace
