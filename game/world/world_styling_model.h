#pragma once
// One world's authored record: its title and icon, the colours a level is dressed in, and the
// decoration planted beside the walkway. Read from content/worlds/<name>.json (see
// docs/worlds.md for every field).

#include <map>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace stumbrix {

struct WorldIcon {
    std::string sprite = "circle";  // "art:world_meadow": the world's picture
    platform::Color color = platform::Color::White();
};

struct WorldStylingModel {
    std::string name;   // content name, "worlds/meadow"
    std::string title;  // also the localization key suffix
    WorldIcon icon;
    std::vector<std::string> props;  // decoration templates
    std::string backgroundProp;      // one template, or empty
    platform::Color groundColor = platform::Color::White();
    platform::Color groundShadowColor = platform::Color::White();
    bool includeOnSecondPlaythrough = true;

    // The look around the level.
    platform::Color skyTop = platform::Color::FromHex("#4FA8F0");
    platform::Color skyHorizon = platform::Color::FromHex("#CDEBFA");
    platform::Color skyBottom = platform::Color::FromHex("#E9F6FF");
    platform::Color fogColor = platform::Color::FromHex("#CDEBFA");
    float fogStart = 25, fogEnd = 110;
    platform::Color ambientSky = platform::Color::FromHex("#B8D8F0");
    platform::Color ambientGround = platform::Color::FromHex("#E8D6C0");
    platform::Color sunColor = platform::Color::FromHex("#FFF1DC");
    // Colours by surface role ("water", "island", "foliage", ...); a level's surfaces name theirs.
    std::map<std::string, platform::Color, std::less<>> palette;

    // "Worlds/" + title when there is a text for it, else the title itself.
    std::string Title() const;
    std::string ToString() const { return title; }
};

// Reads a world record (content name, relative to the content root). A missing or broken file
// is logged with its name and place and gives a plain world titled after the file, so the game
// goes on in a default look.
WorldStylingModel LoadWorldStyle(const std::string& contentName);

}  // namespace stumbrix
