#pragma once
// The character's own container: a child of the container that builds the character, filled by
// PlayerInstaller. It lives as long as the character; the character's components take their
// dependencies from it.

#include <memory>

#include "platform/core/object.h"
#include "platform/di/container.h"

namespace stumbrix {

class PlayerContext : public platform::Component {
public:
    ~PlayerContext() override;
    // The player container, made on the first injection.
    platform::di::Container* Container() const { return container_.get(); }
    void Inject(platform::di::Container& parent) override;

    // The container a component of a character should inject from: its character's player
    // container, else `fallback`.
    static platform::di::Container& For(const platform::Component& component,
                                        platform::di::Container& fallback);

private:
    std::unique_ptr<platform::di::Container> container_;
};

}  // namespace stumbrix
