#pragma once
// A progress bar: the fill's width (Size) or fill amount (Fill) follows the progress, with an
// optional percentage text counting along.
//
// Scene fields: {"type": "ProgressView", "mode": "Size"|"Fill", "duration": 0.3,
// "ease": "OutQuad", "minimum": 0, "fill": "path", "text": "path"}; LevelProgressView adds
// "currentLevelText" and "nextLevelText".

#include <string>

#include "platform/async/promise.h"
#include "platform/core/object.h"
#include "platform/tween/ease.h"
#include "platform/tween/tween.h"

namespace platform {
class RectTransform;
class Text;
class Image;
}  // namespace platform

namespace corvane::views {

class ProgressView : public platform::Component {
public:
    enum class Modes { Size = 0, Fill = 1 };

    void Awake() override;
    // Resolves when an animated update arrives; an instant update resolves at once.
    platform::Promise<> UpdateProgress(float progress, bool instantly, bool ignoreMinimum);
    virtual std::string GetText(float progress) const;
    float FullWidth() const { return fullWidth_; }

    // Authored.
    Modes mode = Modes::Size;
    float duration = 0.3f;
    platform::Ease ease = platform::Ease::Unset;
    float minimum = 0;
    platform::RectTransform* fill = nullptr;
    platform::Text* text = nullptr;

private:
    void Initialize();
    void SetBar(float value);
    void ShowText(float value);

    platform::Image* image_ = nullptr;
    float fullWidth_ = 0;
    platform::TweenPtr tween_, textTween_;
    bool initialized_ = false;
    float oldProgress_ = 0;
};

class LevelProgressView : public ProgressView {
public:
    void SetCurrentLevel(int level) { OnUpdateCurrentLevel(level); }

    platform::Text* nextLevelText = nullptr;     // authored
    platform::Text* currentLevelText = nullptr;  // authored

protected:
    virtual void OnUpdateCurrentLevel(int level);
};

}  // namespace corvane::views
