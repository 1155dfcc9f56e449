#pragma once
// A line the player must see while it holds (progress that cannot be saved), over whatever the
// game shows; a window draws it, a headless run has stderr. Lower layers set it, the host reads
// it each frame.

#include <string>

#include "platform/core/world.h"

namespace platform {

class PlayerNotice final : public System {
public:
    void Set(std::string text) { text_ = std::move(text); }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

}  // namespace platform
