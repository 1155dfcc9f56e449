#pragma once
// Sound control as the flow and the screens reach it: applies the stored sound switch at start
// and plays named sounds of the game's bank.

#include <string>
#include <vector>

#include "platform/core/object.h"

namespace corvane {
class DataModel;
}

namespace stumbrix {

class AbTestController;

class SoundController : public platform::Component {
public:
    void Inject(platform::di::Container& container) override;
    // Sound on when the stored switch and the cohort allow it, off otherwise.
    void Start() override;
    void Play(const std::string& soundName);
    // The settings screen switched sound: start or stop playback at once.
    void SetSoundEnabled(bool enabled);
    // The most recent names asked for, newest last; for tests and the debug panel.
    const std::vector<std::string>& Played() const { return played_; }
    static SoundController* Find();
    // Plays through the game's controller; silent where there is none (a bare test world).
    static void TryPlay(const std::string& soundName);

private:
    corvane::DataModel* dataModel_ = nullptr;
    AbTestController* abTestController_ = nullptr;
    std::vector<std::string> played_;
};

}  // namespace stumbrix
