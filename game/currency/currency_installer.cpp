/*
 * Loads the coin settings from JSON, binds them with the coin views into the container, and
 * registers the component types that scenes may name. Registration comes first: it gives the scene
 * loader a reader for each type, and the installer's reader loads the settings file.
 * InstallBindings then binds what that reader stored, so it has to run after it. Trouble with the
 * settings file is logged and ends in default coins.
 */
#include "game/currency/currency_installer.h"

#include <nlohmann/json.hpp>

#include <filesystem>

#include "game/currency/currency_controller.h"
#include "game/currency/gem_controller.h"
#include "game/world/world_progress_view.h"
#include "game/world/world_styling_controller.h"
#include "library/currency/currency_views.h"
#include "library/views/progress_view.h"
#include "library/views/shared_views.h"
#include "platform/core/content_file.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/di/container.h"
#include "platform/di/scene_context.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace stumbrix {

using corvane::currency::CurrencySettings;

CurrencySettings LoadCurrencySettings(const std::string& path) {
    CurrencySettings s;
    std::string unreadable;
    // Tested before parsing, so a path that is no regular file, or one over the JSON size limit,
    // is never opened as JSON.
    if (!platform::IsBoundedRegularFile(path, platform::content_limits::kJsonFileBytes,
                                        unreadable)) {
        platform::Log::Error("CurrencyInstaller", unreadable + "; default coins.");
        return s;
    }
    try {
        // Read as every content file is: a malformed one is named with its place.
        nlohmann::json doc = platform::ReadJsonFile(path);
        platform::FieldReader f(doc, path);
        platform::FieldReader c = f.Child("currencySettings");
        // Each field passes its current value as the fallback, so a file may name just the
        // settings it changes and the struct's own defaults fill the rest.
        s.currencyUiTemplate = c.String("currencyUiTemplate", s.currencyUiTemplate);
        s.spawnOffset = c.Vector2("spawnOffset", s.spawnOffset);
        s.rotateOutDuration = c.Float("rotateOutDuration", s.rotateOutDuration);
        s.scaleDuration = c.Float("scaleDuration", s.scaleDuration);
        s.moveDuration = c.Float("moveDuration", s.moveDuration);
        s.arrivalSound = c.String("arrivalSound", s.arrivalSound);
    } catch (const std::exception& e) {
        platform::Log::Error("CurrencyInstaller", std::string(e.what()) + "; default coins.");
        // Returns a fresh object, not s: if moveDuration throws, s already holds the file's
        // spawnOffset and scaleDuration, and a mix of file and default values would get out.
        return CurrencySettings{};
    }
    return s;
}

void CurrencyInstaller::InstallBindings(platform::di::Container& container) {
    // Takes the value as it stands now, so currencySettings must be filled before this call.
    container.Bind<CurrencySettings>().FromValue(currencySettings).AsSingle();
    container.Bind<corvane::currency::CurrencyView>().FromComponentInScene().AsSingle();
    // Bound by interface, so code that resolves ICurrencyEarnView need not know the concrete view
    // found in the scene.
    container.Bind<corvane::currency::ICurrencyEarnView>()
        .To<corvane::currency::CurrencyEarnView>()
        .FromComponentInScene()
        .AsSingle();
}

void RegisterCurrencyAndWorldComponents() {
    // Makes repeated calls harmless: the types are registered on the first one and later calls
    // return at once.
    static bool done = false;
    if (done) return;
    done = true;
    using platform::FieldReader;
    corvane::currency::RegisterCurrencyComponents();
    corvane::views::RegisterSharedViews();
    auto& r = platform::ComponentRegistry::Instance();
    // The reader runs for a component loaded from scene data; a gem that leaves the field out
    // hovers.
    r.Register<GemController>("GemController", [](GemController& g, const FieldReader& f) {
        g.playHoverAnimation = f.Bool("playHoverAnimation", true);
    });
    r.Register<WorldProgressView>("WorldProgressView",
                                  [](WorldProgressView& v, const FieldReader& f) {
                                      f.ComponentRef("progressView", v.progressView);
                                      f.ComponentRef("worldStart", v.worldStart);
                                      f.ComponentRef("worldEnd", v.worldEnd);
                                      f.ComponentRef("worldStartText", v.worldStartText);
                                      f.ComponentRef("worldEndText", v.worldEndText);
                                  });
    r.Register<WorldSurface>("WorldSurface", [](WorldSurface& s, const FieldReader& f) {
        s.role = f.String("role", "");
    });
    // This reader runs when a scene's installer is read, not at registration, so World::Current()
    // is looked up only then.
    platform::di::InstallerRegistry::Instance().Register<CurrencyInstaller>(
        "CurrencyInstaller", [](CurrencyInstaller& installer, const FieldReader& f) {
            std::filesystem::path path = f.String("path", "installers/currency.json");
            // A relative path is taken from the content root, not the working directory: the
            // default becomes ContentRoot()/installers/currency.json. An absolute path is used
            // unchanged.
            if (path.is_relative())
                path =
                    std::filesystem::path(platform::World::Current().scenes().ContentRoot()) / path;
            installer.currencySettings = LoadCurrencySettings(path.string());
        });
}

}  // namespace stumbrix
