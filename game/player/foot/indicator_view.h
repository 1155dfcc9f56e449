#pragma once
// The landing marker under the foot that steps next. It hides while the screen is touched and
// changes sides only through a fade out and in.

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/object.h"

namespace platform {
class Material;
class MeshRenderer;
}  // namespace platform
namespace corvane::input {
class IInputController;
}

namespace stumbrix {

struct Settings;

class IndicatorView : public platform::Component {
public:
    bool IsRightFoot = true;
    bool IsEnabled = false;
    platform::Transform* FootR = nullptr;
    platform::Transform* FootL = nullptr;

    bool IsShown() const { return isEnabled_; }
    bool ShowsRightFoot() const { return internalIsRightFoot_; }
    float Alpha() const { return alpha_; }

    void Inject(platform::di::Container& container) override;
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Authored: the renderers to fade (their objects are hidden without ground below).
    std::vector<platform::MeshRenderer*> meshRenderers;

private:
    void Fade(float to, std::function<void()> done);
    void Place();
    void SetAlpha(float alpha);

    bool internalIsRightFoot_ = true;
    corvane::input::IInputController* inputController_ = nullptr;
    const Settings* settings_ = nullptr;
    bool isBusy_ = false;
    bool canUpdatePosition_ = true;
    bool isEnabled_ = false;
    std::shared_ptr<platform::Material> sharedMat_;
    float alpha_ = 0;
};

}  // namespace stumbrix
