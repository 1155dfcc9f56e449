#pragma once
// Touches, screen metrics and keys as the game reads them. The window host
// (SDL touch or the left mouse button as finger 0), scripted sources in tests and replays all feed
// this one class. Screen positions are in pixels with the origin at the bottom-left corner, y up.

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/world.h"

namespace platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;
    Vec2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
};

enum class FingerEvent { Down, Move, Up };

class Input final : public System {
public:
    // Sees every finger fed, whatever its source; recorders hook here.
    std::function<void(FingerEvent, int finger, Vec2 position)> observer;

    // Runs before every other system so a frame sees the touches fed before it.
    int Order() const override { return -1000; }

    int TouchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& GetTouch(int index) const { return touches_.at(static_cast<size_t>(index)); }
    const std::vector<Touch>& Touches() const { return touches_; }

    Vec2 ScreenSize() const { return screenSize_; }
    void SetScreenSize(Vec2 size) { screenSize_ = size; }
    float Dpi() const { return dpi_; }
    void SetDpi(float dpi) { dpi_ = dpi; }

    // Keys by name ("F1", "Escape", "D"), pressed during the current frame.
    bool GetKeyDown(const std::string& key) const;
    // Whether the developers' keys (F1's panel, F9's win) do anything: only with --debug.
    bool DebugKeys() const { return debugKeys_; }
    void SetDebugKeys(bool on) { debugKeys_ = on; }

    // Where a held key or a pad's button puts its finger: the centre of the area that walks the
    // character. The area gives a way to find it once and says each frame it is shown that it
    // still is; the spot is only worked out when a key asks, so a frame without keys lays out
    // nothing early. None: nothing walks now, and a held key waits.
    static constexpr int kKeyFinger = 31;  // beyond any finger a touch screen gives
    void SetKeyFingerArea(std::function<std::optional<Vec2>()> spot) {
        keyFingerArea_ = std::move(spot);
    }
    void MarkKeyFingerArea(long long frame) { areaFrame_ = frame; }
    std::optional<Vec2> KeyFingerSpot(long long currentFrame) const {
        if (!keyFingerArea_ || areaFrame_ < 0 || currentFrame - areaFrame_ > 1) return std::nullopt;
        return keyFingerArea_();
    }

    // Feeding, between frames. A finger goes down, moves and goes up; phases follow.
    void FingerDown(int finger, Vec2 position);
    void FingerMove(int finger, Vec2 position);
    void FingerUp(int finger, Vec2 position);
    void KeyDown(const std::string& key) { keysDown_.push_back(key); }
    // Called by the host after a frame: ended touches leave, the rest turn stationary.
    void EndFrame();
    bool IsFingerDown(int finger) const;

private:
    Touch* FindTouch(int finger);
    void Forget(int finger) { live_.erase(finger); }
    std::vector<Touch> touches_;
    // Position in touches_ of each finger's touch that has not ended: a replay may put a great
    // many fingers down in one frame, and each lookup must not walk all the others.
    std::unordered_map<int, size_t> live_;
    std::vector<std::string> keysDown_;
    std::vector<int> pendingUps_;
    std::function<std::optional<Vec2>()> keyFingerArea_;
    long long areaFrame_ = -1;
    bool debugKeys_ = true;
    Vec2 screenSize_{1080, 1920};
    float dpi_ = 160;
};

}  // namespace platform
