#pragma once
// The bar from the current world's icon to the next one's, used by the main screen, the win
// screen and the world progress screen; and the short screen that shows it before a level.
//
// Scene fields: {"type": "WorldProgressView", "progressView": "path", "worldStart": "path",
// "worldEnd": "path", "worldStartText": "path", "worldEndText": "path"} where the icons are
// Images showing each world's picture;
// {"type": "WorldProgressScreenController", "worldProgressView": "path"} with a CanvasGroup.

#include "library/screens/screen_controller.h"
#include "platform/async/promise.h"
#include "platform/core/object.h"

namespace platform {
class Image;
class Text;
class CanvasGroup;
}  // namespace platform

namespace corvane::views {
class ProgressView;
}

namespace stumbrix {

class IWorldController;
struct WorldStylingModel;
struct Settings;

class WorldProgressView : public platform::Component {
public:
    void Inject(platform::di::Container& container) override;

    void UpdateIconsAndLabels();
    void SetToCurrent(bool ignoreMinimum);
    void SetToLast(bool ignoreMinimum);
    void SetTo(float progress);
    platform::Promise<> UpdateTo(float endProgress);
    platform::Promise<> UpdateFromTo(float start, float end);
    platform::Promise<> UpdateToCurrent();
    // The next world's icon bursts and fades over two seconds.
    platform::Promise<> PlayContinueAnimation();

    float PreviousProgress() const;
    float CurrentProgress() const;

    // Authored.
    corvane::views::ProgressView* progressView = nullptr;
    platform::Image* worldStart = nullptr;
    platform::Image* worldEnd = nullptr;
    platform::Text* worldStartText = nullptr;
    platform::Text* worldEndText = nullptr;

private:
    static void ShowIcon(platform::Image* icon, const WorldStylingModel& world);
    IWorldController* worldController_ = nullptr;
};

class WorldProgressScreenController : public corvane::screens::ScreenController {
public:
    static void Describe(platform::Fields<WorldProgressScreenController> f);
    void Inject(platform::di::Container& container) override;
    WorldProgressView* worldProgressView = nullptr;  // authored

protected:
    platform::Promise<> OnPreToggle(bool toggle, bool instantly) override;
    platform::Promise<> OnPostToggle(bool toggle, bool instantly) override;

private:
    platform::CanvasGroup* Group();
    platform::di::Container* container_ = nullptr;
};

}  // namespace stumbrix
