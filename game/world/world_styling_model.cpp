/*
 * Turns a world's JSON file into its record, and finds the text to show for its title. Loading
 * starts from a plain record named after the file and lays the authored fields over a copy of it.
 * Callers therefore get either a fully read record or the plain one, never a half-read mix.
 */
#include "game/world/world_styling_model.h"

#include <nlohmann/json.hpp>

#include <filesystem>

#include "platform/core/content_file.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/localization/localization.h"

namespace stumbrix {

// A title "Meadow" is looked up as "Worlds/Meadow". With no current world there is no localization
// to ask, and the raw title is returned.
std::string WorldStylingModel::Title() const {
    if (platform::World::HasCurrent())
        if (auto text = platform::World::Current().GetSystem<platform::Localization>().Get(
                "Worlds/" + title))
            return *text;
    return title;
}

namespace {

// "worlds/meadow" becomes "worlds/meadow.json" under the content root. An absolute path is kept,
// and with no current world a relative one stays relative to the working directory.
std::string ContentFile(const std::string& contentName) {
    std::filesystem::path path = contentName + ".json";
    if (path.is_relative() && platform::World::HasCurrent())
        path = std::filesystem::path(platform::World::Current().scenes().ContentRoot()) / path;
    return path.string();
}

// Most defaults are the values already in the record, so a field left out of the file changes
// nothing.
void ReadFields(WorldStylingModel& w, const platform::FieldReader& f) {
    w.title = f.String("title", w.title);
    if (f.Has("icon")) {
        platform::FieldReader icon = f.Child("icon");
        w.icon.sprite = icon.String("sprite", w.icon.sprite);
        w.icon.color = icon.Colour("color", w.icon.color);
    }
    if (f.Has("props")) {
        const auto& props = f.Json()["props"];
        if (!props.is_array()) f.Fail("field \"props\" must be a list of template names");
        // An authored list replaces the old one instead of adding to it; an empty list means no
        // props.
        w.props.clear();
        for (const auto& p : props) {
            if (!p.is_string()) f.Fail("field \"props\" must be a list of template names");
            w.props.push_back(p.get<std::string>());
        }
        // The pool takes the second template: one alone is used twice.
        if (w.props.size() == 1) w.props.push_back(w.props.front());
    }
    w.backgroundProp = f.String("backgroundProp", w.backgroundProp);
    w.groundColor = f.Colour("groundColor", w.groundColor);
    w.groundShadowColor = f.Colour("groundShadowColor", w.groundShadowColor);
    w.includeOnSecondPlaythrough = f.Bool("includeOnSecondPlaythrough", true);
    w.skyTop = f.Colour("skyTop", w.skyTop);
    w.skyHorizon = f.Colour("skyHorizon", w.skyHorizon);
    w.skyBottom = f.Colour("skyBottom", w.skyBottom);
    // Fog falls back on the horizon colour just read, not on the record's own fog colour, so a
    // world that sets only skyHorizon gets matching fog. This line has to stay after that one.
    w.fogColor = f.Colour("fogColor", w.skyHorizon);
    w.fogStart = f.Float("fogStart", w.fogStart);
    w.fogEnd = f.Float("fogEnd", w.fogEnd);
    w.ambientSky = f.Colour("ambientSky", w.ambientSky);
    w.ambientGround = f.Colour("ambientGround", w.ambientGround);
    w.sunColor = f.Colour("sunColor", w.sunColor);
    if (f.Has("palette")) {
        const auto& palette = f.Json()["palette"];
        if (!palette.is_object()) f.Fail("field \"palette\" must map roles to colours");
        platform::FieldReader p = f.Child("palette");
        // Role names are taken as they stand; a misspelt one is stored without an error here.
        for (auto it = palette.begin(); it != palette.end(); ++it)
            w.palette[it.key()] = p.Colour(it.key(), platform::Color::White());
    }
}

}  // namespace

WorldStylingModel LoadWorldStyle(const std::string& contentName) {
    WorldStylingModel w;
    w.name = contentName;
    w.title = std::filesystem::path(contentName).stem().string();
    std::string file = ContentFile(contentName);
    std::string unreadable;
    if (!platform::IsBoundedRegularFile(file, platform::content_limits::kJsonFileBytes,
                                        unreadable)) {
        platform::Log::Error("WorldStylingModel",
                             "Cannot read world file " + file + ": " + unreadable + ".");
        return w;
    }
    try {
        // Read as every content file is: a malformed one is named with its place, and numbers
        // no field can hold are dropped with an error.
        nlohmann::json doc = platform::ReadJsonFile(file);
        if (!doc.is_object()) throw std::runtime_error(file + ": a world is a JSON object");
        // Fields go into a copy, so an exception halfway through leaves the plain record intact
        // for the handler to return.
        WorldStylingModel read = w;
        ReadFields(read, platform::FieldReader(doc, file));
        return read;
    } catch (const std::exception& e) {
        platform::Log::Error("WorldStylingModel",
                             std::string("Broken world file, using a plain world: ") + e.what());
        return w;
    }
}

}  // namespace stumbrix
