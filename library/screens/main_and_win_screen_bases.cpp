/*
 * Connects each screen's button, if one is set, to its click method at Start; the main screen then
 * runs OnStart.
 */
#include "library/screens/main_and_win_screen_bases.h"

#include "platform/ui/button.h"

namespace corvane::screens {

void AbstractMainScreenController::Start() {
    if (playButton) playButton->onClick.AddListener([this] { OnPlayClicked(); });
    OnStart();
}

void AbstractWinScreenController::Start() {
    if (nextButton) nextButton->onClick.AddListener([this] { OnNextClicked(); });
}

}  // namespace corvane::screens
