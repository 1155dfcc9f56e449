#include "game/skins/skin_components.h"

#include "game/flow/game_boot.h"
#include "game/skins/classic_skin_progression_sub_screen.h"
#include "game/skins/skin_factory.h"
#include "library/screens/screen_element_controller.h"
#include "platform/core/scene.h"
#include "platform/render/particle_system.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace stumbrix {

using platform::FieldReader;

void RegisterSkinComponents() {
    auto& r = platform::ComponentRegistry::Instance();
    r.Register<SkinFollowController>("SkinFollowController");
    // Every field names an object of the screen; a button's element is the object holding it.
    r.Register<ClassicSkinProgressionSubScreenController>(
        "ClassicSkinProgressionSubScreenController",
        [](ClassicSkinProgressionSubScreenController& s, const FieldReader& f) {
            ReadScreenBase(s, f);
            f.ComponentRef("titleText", s.titleText);
            f.ComponentRef("progressText", s.progressText);
            f.ComponentRef("outlineImage", s.outlineImage);
            f.ComponentRef("fillImage", s.fillImage);
            f.ComponentRef("confetti", s.confetti);
            f.ComponentRef("nextButton", s.nextButton);
            f.ComponentRef("nextButton", s.nextScreenElement);
            f.ComponentRef("buyButton", s.buyButton);
            f.ComponentRef("buyButton", s.buyScreenElement);
            f.ComponentRef("notNowButton", s.notNowButton);
            f.ComponentRef("notNowButton", s.loseScreenElement);
            f.ComponentRef("buyRvButton", s.buyRvButton);
            f.ComponentRef("buyRvButton", s.buyRvScreenElement);
            f.ComponentRef("loseRvButton", s.loseRvButton);
            f.ComponentRef("loseRvButton", s.loseRvScreenElement);
            f.ComponentRef("missingCoinsButton", s.missingCoinsButton);
            f.ComponentRef("missingCoinsButton", s.missingCoinsScreenElement);
        });
}

}  // namespace stumbrix
