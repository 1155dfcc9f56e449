/*
 * Shows one modal SDL error box with no parent window, mapping SDL's zero result to true.
 */
#include "platform/window/message_box.h"

#include <SDL2/SDL.h>

namespace platform {

bool ShowErrorMessageBox(const std::string& title, const std::string& message) {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(),
                                    nullptr) == 0;
}

}  // namespace platform
