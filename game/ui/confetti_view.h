#pragma once
// Confetti over a screen: a burst of small paper pieces thrown up from the view's centre that
// flutter down under gravity and fade. Drawn as UI images, so it shows above the screen's own
// panels; it runs on game time headless too, so tests can count the pieces.

#include <random>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace platform {
class Image;
}

namespace stumbrix {

class ConfettiView : public platform::Component {
public:
    // Throws a new burst; pieces of an earlier one keep falling.
    void Play();
    void Stop();
    bool IsPlaying() const { return !pieces_.empty(); }
    int PieceCount() const { return static_cast<int>(pieces_.size()); }
    void Update() override;
    void OnDestroy() override;

    // Authored.
    int count = 70;
    float lifetime = 2.6f;             // seconds a piece lives, give or take a fifth
    platform::Vec2 speed{900, 1700};   // launch speed range, canvas units per second
    float spreadDegrees = 55;          // half angle of the launch cone around straight up
    float gravity = 1900;              // canvas units per second squared
    float drag = 0.9f;                 // share of speed lost per second
    platform::Vec2 pieceSize{22, 34};  // width and height of one piece
    std::vector<platform::Color> colours{platform::Color::White()};

private:
    struct Piece {
        platform::GameObject* object = nullptr;
        platform::Image* image = nullptr;
        platform::Vec2 position, velocity;
        float age = 0, life = 1, phase = 0, flip = 1;
        platform::Color colour;
    };
    void Remove(size_t index);
    std::vector<Piece> pieces_;
    // Its own generator: a celebration never shifts the draws the levels make.
    std::mt19937 random_{20261224u};
};

}  // namespace stumbrix
