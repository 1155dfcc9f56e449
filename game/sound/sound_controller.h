#pragma once
// Sound control as the flow and the screens reach it: plays named sounds of the game's bank.
// Placeholder until sound control lands: remembers the last sounds asked for, plays nothing.

#include <string>
#include <vector>

#include "platform/core/object.h"

namespace stumbrix {

class SoundController : public platform::Component {
public:
    void Play(const std::string& soundName) {
        played_.push_back(soundName);
        if (played_.size() > 64) played_.erase(played_.begin());
    }
    const std::vector<std::string>& Played() const { return played_; }
    static SoundController* Find();

private:
    std::vector<std::string> played_;
};

}  // namespace stumbrix
