/*
 * Binds the ad-free-time components to their names in scene files. Each registration pairs a type
 * name with a reader that copies the entry's fields into the new component, mostly references to
 * other components. The controller and views test such references before use, so a scene may leave
 * widgets out.
 */
#include "game/monetisation/aft/aft_components.h"

#include "game/monetisation/aft/aft_controller.h"
#include "game/monetisation/aft/aft_views.h"
#include "game/ui/ad_load_screen.h"
#include "platform/core/scene.h"
#include "platform/render/particle_system.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprite.h"
#include "platform/ui/text.h"

namespace stumbrix::aft {

using platform::FieldReader;

// Registration has to happen before a scene that uses these type names is read. The names and
// field keys are part of the scene format, so renaming one here breaks existing scenes.
void RegisterAftComponents() {
    auto& r = platform::ComponentRegistry::Instance();
    r.Register<AFTController>("AFTController", [](AFTController& c, const FieldReader& f) {
        // The current value is the fallback, so an entry without "settings" keeps the built-in
        // path.
        c.settingsPath = f.String("settings", c.settingsPath);
        f.ComponentRef("banner", c.banner);
        f.ComponentRef("popup", c.popup);
        f.ComponentRef("loadingScreen", c.loadingScreen);
        f.ComponentRef("confetti", c.confetti);
    });
    r.Register<AFTButtonView>("AFTButtonView", [](AFTButtonView& b, const FieldReader& f) {
        f.ComponentRef("button", b.button);
        f.ComponentRef("image", b.image);
        f.ComponentRef("text", b.text);
        b.activeColor = f.Colour("activeColor", b.activeColor);
        b.inactiveColor = f.Colour("inactiveColor", b.inactiveColor);
    });
    r.Register<AFTProgressBarView>(
        "AFTProgressBarView",
        [](AFTProgressBarView& p, const FieldReader& f) { f.ComponentRef("fill", p.fill); });
    r.Register<AFTEmojiView>("AFTEmojiView", [](AFTEmojiView& e, const FieldReader& f) {
        f.ComponentRef("image", e.image);
        // Order matters: the first sprite stands for a full countdown and the last for an empty
        // one. A missing key reads as an empty list, which leaves the image as authored.
        const auto& list = f.Json().value("emojis", nlohmann::json::array());
        if (!list.is_array()) f.Fail("\"emojis\" must be a list of sprite names");
        for (const auto& name : list) {
            if (!name.is_string()) f.Fail("\"emojis\" must be a list of sprite names");
            // A name without a sprite is skipped, so the remaining sprites close up and share the
            // whole range.
            if (auto sprite = platform::Sprites::Get(name.get<std::string>()))
                e.emojis.push_back(std::move(sprite));
        }
    });
    r.Register<AFTBannerView>("AFTBannerView", [](AFTBannerView& b, const FieldReader& f) {
        f.ComponentRef("progressBar", b.progressBar);
        f.ComponentRef("emoji", b.emoji);
        f.ComponentRef("countdown", b.countdown);
        f.ComponentRef("rvButton", b.rvButton);
        f.ComponentRef("buttonText", b.buttonText);
    });
    r.Register<AFTPopupView>("AFTPopupView", [](AFTPopupView& p, const FieldReader& f) {
        f.ComponentRef("title", p.title);
        f.ComponentRef("message", p.message);
        f.ComponentRef("confirmButton", p.confirmButton);
        f.ComponentRef("declineButton", p.declineButton);
        f.ComponentRef("panel", p.panel);
        f.ComponentRef("background", p.background);
    });
    r.Register<AFTLoadingScreenView>("AFTLoadingScreenView",
                                     [](AFTLoadingScreenView& l, const FieldReader& f) {
                                         f.ComponentRef("animator", l.animator);
                                         // The scene key is "message" although the field is
                                         // messageText.
                                         f.ComponentRef("message", l.messageText);
                                     });
}

}  // namespace stumbrix::aft
