/*
 * Tells the component registry how to build the skin module's components from scene data, pairing
 * a scene name with a reader wherever there are fields to fill. Plain values are copied while the
 * reader runs; references to objects go through the field reader, which fills a field or runs a
 * callback. Classic and ultimate list items, tabs and pages share their readers, so a key added to
 * one of those serves both kinds.
 */
#include "game/skins/skin_components.h"

#include "game/flow/game_boot.h"
#include "game/skins/attention_icon.h"
#include "game/skins/classic_skin_progression_sub_screen.h"
#include "game/skins/skin_factory.h"
#include "game/skins/skin_selection.h"
#include "game/skins/ultimate_character_screen.h"
#include "game/ui/confetti_view.h"
#include "library/screens/screen_element_controller.h"
#include "platform/core/scene.h"
#include "platform/render/particle_system.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"

namespace stumbrix {

using platform::FieldReader;

namespace {

// Registered directly for the classic item and called first by the ultimate one. A colour's
// present value is passed as the fallback, so a scene that leaves a colour out keeps the one set
// in the class.
void ReadListItem(AbstractSkinListItemView& v, const FieldReader& f) {
    f.ComponentRef("background", v.BackgroundImage);
    f.ComponentRef("selected", v.SelectedImage);
    f.ComponentRef("locked", v.LockedImage);
    f.ComponentRef("outfit", v.OutfitImage);
    f.ComponentRef("counter", v.counterText);
    f.ComponentRef("name", v.nameText);
    f.ComponentRef("nameBackground", v.nameBackground);
    f.ComponentRef("button", v.button);
    // The field is a transform, so it is taken from the object itself instead of being looked up
    // as a component; a null object gives a null position.
    f.ObjectRef("attentionPosition", [&v](platform::GameObject* go) {
        v.attentionIconPosition = go ? &go->transform() : nullptr;
    });
    v.backgroundLockedColor = f.Colour("backgroundLockedColor", v.backgroundLockedColor);
    v.counterLockedColor = f.Colour("counterLockedColor", v.counterLockedColor);
    v.nameTextLockedColor = f.Colour("nameTextLockedColor", v.nameTextLockedColor);
    v.nameBackgroundLockedColor =
        f.Colour("nameBackgroundLockedColor", v.nameBackgroundLockedColor);
}

// A list of object paths, each resolved to its component of type T.
template <class T>
void ReadComponentList(const FieldReader& f, const char* key, std::vector<T*>& out) {
    // A missing key or a value that is not an array leaves the list as it was.
    if (!f.Has(key) || !f.Json()[key].is_array()) return;
    const auto& list = f.Json()[key];
    // Sized in full first, because the callbacks write to out[i]. An entry that does not resolve
    // stays null and keeps its place: three paths with a bad second one give {a, null, c}. The
    // vector must not shrink or move before the callbacks have run.
    out.assign(list.size(), nullptr);
    for (size_t i = 0; i < list.size(); ++i) {
        // Fields are looked up by key, so a bare list entry is wrapped as an object with the
        // single key "p". The callback captures the shared pointer, which keeps this JSON alive as
        // long as the callback is held, even past this loop pass.
        auto holder = std::make_shared<nlohmann::json>(nlohmann::json{{"p", list[i]}});
        FieldReader one(*holder, f.Where() + "." + key);
        one.pending = f.pending;
        one.ObjectRef("p", [&out, i, holder](platform::GameObject* go) {
            out[i] = go ? go->GetComponent<T>() : nullptr;
        });
    }
}

}  // namespace

// The quoted names and keys are the contract with the scene files: a C++ field can be renamed
// freely, but changing a string here cuts existing scenes off from that component or field.
// SkinFollowController has no reader because it takes no authored fields.
void RegisterSkinComponents() {
    auto& r = platform::ComponentRegistry::Instance();
    r.Register<SkinFollowController>("SkinFollowController");
    r.Register<AttentionIconView>(
        "AttentionIconView",
        [](AttentionIconView& v, const FieldReader& f) { v.show = f.Bool("show", true); });
    r.Register<ClassicSkinListItemView>("ClassicSkinListItemView", ReadListItem);
    r.Register<UltimateSkinListItemView>(
        "UltimateSkinListItemView", [](UltimateSkinListItemView& v, const FieldReader& f) {
            ReadListItem(v, f);
            f.ObjectRef("rvLabel", [&v](platform::GameObject* go) { v.rvLabel = go; });
        });
    // Typed on SkinTabView and registered for both tab kinds, so it can fill only what they share.
    auto readTab = [](SkinTabView& t, const FieldReader& f) {
        t.isLeft = f.Bool("isLeft", t.isLeft);
        f.ComponentRef("button", t.button);
        f.ComponentRef("background", t.background);
        f.ComponentRef("label", t.label);
        t.activeColour = f.Colour("activeColour", t.activeColour);
        t.inactiveColour = f.Colour("inactiveColour", t.inactiveColour);
        t.activeTextColour = f.Colour("activeTextColour", t.activeTextColour);
        t.inactiveTextColour = f.Colour("inactiveTextColour", t.inactiveTextColour);
    };
    r.Register<SkinTabView>("SkinTabView", readTab);
    r.Register<UltimateSkinTabView>("UltimateSkinTabView", readTab);
    auto readPage = [](AbstractSkinSelectionPanelView& v, const FieldReader& f) {
        f.ComponentRef("content", v.Content);
        f.ComponentRef("scrollRect", v.scrollRect);
    };
    r.Register<ClassicSkinSelectionPanelView>("ClassicSkinSelectionPanelView", readPage);
    r.Register<UltimateSkinSelectionPanelView>("UltimateSkinSelectionPanelView", readPage);
    r.Register<SkinSelectionController>(
        "SkinSelectionController", [](SkinSelectionController& s, const FieldReader& f) {
            f.ComponentRef("openButton", s.openButton);
            f.ComponentRef("confirmButton", s.confirmButton);
            f.ComponentRef("progressText", s.progressText);
            f.ObjectRef("panel", [&s](platform::GameObject* go) { s.panel = go; });
            f.ComponentRef("pages", s.panelContentTransform);
            // Both lists keep the length and order of the scene's arrays, with null where an
            // object lacks the wanted component.
            ReadComponentList(f, "panels", s.panels);
            ReadComponentList(f, "tabs", s.tabViews);
        });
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
            // The not-now button's object also supplies loseScreenElement, which has no key of its
            // own; loseRvScreenElement below belongs to a separate button.
            f.ComponentRef("notNowButton", s.loseScreenElement);
            f.ComponentRef("buyRvButton", s.buyRvButton);
            f.ComponentRef("buyRvButton", s.buyRvScreenElement);
            f.ComponentRef("loseRvButton", s.loseRvButton);
            f.ComponentRef("loseRvButton", s.loseRvScreenElement);
        });
    r.Register<UltimateCharacterScreenController>(
        "UltimateCharacterScreenController",
        [](UltimateCharacterScreenController& s, const FieldReader& f) {
            ReadScreenBase(s, f);
            f.ComponentRef("buyButton", s.buyButton);
            f.ComponentRef("buyButton", s.buyScreenElement);
            // Scene keys and field names differ here: "loseButton" fills rejectRvButton, and
            // "keepButton" further down fills rejectActivationButton.
            f.ComponentRef("loseButton", s.rejectRvButton);
            f.ComponentRef("loseButton", s.loseScreenElement);
            f.ComponentRef("activateButton", s.activateButton);
            f.ComponentRef("activateButton", s.activateScreenElement);
            f.ComponentRef("keepButton", s.rejectActivationButton);
            f.ComponentRef("keepButton", s.rejectActivationScreenElement);
            f.ComponentRef("title", s.titleScreenElementController);
            f.ComponentRef("titleText", s.titleText);
            f.ComponentRef("subtitleText", s.subtitleText);
            f.ComponentRef("outlineImage", s.outlineImage);
            f.ComponentRef("fillImage", s.fillImage);
            f.ComponentRef("confetti", s.confetti);
            f.ComponentRef("goldConfetti", s.goldConfetti);
        });
    r.Register<ConfettiView>("ConfettiView", [](ConfettiView& v, const FieldReader& f) {
        v.count = f.Int("count", v.count);
        v.lifetime = f.Float("lifetime", v.lifetime);
        v.speed = f.Vector2("speed", v.speed);
        v.spreadDegrees = f.Float("spreadDegrees", v.spreadDegrees);
        v.gravity = f.Float("gravity", v.gravity);
        v.drag = f.Float("drag", v.drag);
        v.pieceSize = f.Vector2("pieceSize", v.pieceSize);
        // A colour list replaces the built-in one as a whole. An empty array therefore leaves no
        // colours, while a missing key keeps the built-in ones.
        if (f.Has("colours") && f.Json()["colours"].is_array()) {
            v.colours.clear();
            const auto& list = f.Json()["colours"];
            for (size_t i = 0; i < list.size(); ++i) {
                // Wrapped under a key as in ReadComponentList, but a plain local is enough because
                // the colour is read at once and no callback outlives the loop pass.
                nlohmann::json one{{"c", list[i]}};
                v.colours.push_back(
                    FieldReader(one, f.Where() + ".colours").Colour("c", platform::Color::White()));
            }
        }
    });
}

}  // namespace stumbrix
