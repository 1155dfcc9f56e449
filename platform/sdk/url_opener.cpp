#include "platform/sdk/url_opener.h"

#include <SDL2/SDL.h>

#include "platform/core/log.h"

namespace platform {

namespace {
std::function<bool(const std::string&)>& Opener() {
    static std::function<bool(const std::string&)> opener;
    return opener;
}

bool Allowed(const std::string& url) {
    for (const char* scheme : {"https://", "http://", "mailto:"})
        if (url.rfind(scheme, 0) == 0) return true;
    return false;
}
}  // namespace

void SetUrlOpener(std::function<bool(const std::string&)> opener) {
    Opener() = std::move(opener);
}

bool OpenUrl(const std::string& url) {
    // A link's text comes from content; a file path or an odd scheme must not start programs.
    if (!Allowed(url)) {
        Log::Warning("UrlOpener", "Not a web address, not opened: " + url);
        return false;
    }
    if (Opener()) return Opener()(url);
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::Warning("UrlOpener", std::string("Cannot open ") + url + ": " + SDL_GetError());
        return false;
    }
    Log::Info("UrlOpener", "Opened " + url);
    return true;
}

}  // namespace platform
