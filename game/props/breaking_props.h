#pragma once
// Glass that shatters when the character hits it hard enough, and a vase that breaks when it
// moves too fast, whoever knocked it.

#include <string>

#include "platform/core/object.h"

namespace platform {
class Rigidbody;
}

namespace level_props {

class Glass : public platform::Component {
public:
    void OnCollisionEnter(const platform::Collision& collision) override;
    bool Broke() const { return _broke; }

    float BreakForce = 3;  // a hit strictly faster than this breaks the pane
    platform::GameObject* PiecesGO = nullptr;
    std::string breakSound;  // heard as it shatters

protected:
    virtual void Break(const platform::Collision& collision);
    // Hides the pane, shows its pieces and plays the break sound.
    void Shatter();

private:
    bool _broke = false;
};

// Its pieces stay where the door broke instead of riding along with it.
class GlassDoor : public Glass {
protected:
    void Break(const platform::Collision& collision) override;
};

// Drives whatever falls through it down for half a second, one push per frame.
class TopGlass : public Glass {
public:
    static constexpr float kDownTime = 0.5f;
    static constexpr float kDownSpeed = 5;

protected:
    void Break(const platform::Collision& collision) override;
};

class Vase : public platform::Component {
public:
    void Awake() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const platform::Collision& collision) override;
    bool Broke() const { return _broke; }

    static constexpr float kBreakSpeed = 1;
    platform::GameObject* PiecesGO = nullptr;
    std::string breakSound;

private:
    void Break();
    bool _broke = false;
    platform::Rigidbody* _rigidbody = nullptr;
};

}  // namespace level_props
