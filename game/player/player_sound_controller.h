#pragma once
// Turns the character's physical events into sounds: footsteps, falls, the hurt of a fatal
// hit. The character stays audible for a second after its level ends, then falls silent.

#include "platform/core/object.h"

namespace stumbrix {

struct Settings;

class PlayerSoundController : public platform::Component {
public:
    void Inject(platform::di::Container& container) override;
    void Start() override;
    bool SoundEnabled() const { return soundEnabled_; }

private:
    void Play(const char* name);

    platform::di::Container* container_ = nullptr;
    const Settings* settings_ = nullptr;
    bool soundEnabled_ = true;
};

}  // namespace stumbrix
