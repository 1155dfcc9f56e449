#pragma once
// Turns the engine's touch list into IInputController's flag and notifications, counting a
// touch only while a filter area reports a pointer held on it (or always, with no filter).

#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "library/input/i_input_controller.h"
#include "platform/core/object.h"

namespace platform {
class Input;
}

namespace corvane::input {

class InputFilterController;

class InputController : public platform::Component, public IInputController {
public:
    struct TouchModel {
        platform::Vec2 Position;
        int Index = 0;
    };

    bool IsTouching() const override { return isTouching_; }
    platform::Vec2 FrameDelta() const override { return frameDelta_; }
    Event<bool>& Touch() override { return touch_; }
    Event<>& TouchStart() override { return touchStart_; }
    Event<>& TouchEnd() override { return touchEnd_; }
    void OnSingleTouch(std::function<void()> action) override;
    platform::Promise<> OnSingleTouch() override;
    platform::Vec2 GetTouchPosition() const override;

    // The filters; none (or an empty list) lets every touch count.
    void SetFilters(std::vector<InputFilterController*> filters);
    void AddFilter(InputFilterController* filter);
    // Where touches come from; the world's Input system when unset.
    void SetInput(platform::Input* input) { input_ = input; }

    void Update() override;
    void Inject(platform::di::Container& container) override;

private:
    bool FilterPermission();
    std::vector<TouchModel> ReadTouches() const;
    void StartStep(const TouchModel& touch);
    void EndStep(int index);
    platform::Input& Source() const;

    bool isTouching_ = false;
    platform::Vec2 frameDelta_;
    platform::Vec2 lastTouchPosition_;
    Event<bool> touch_;
    Event<> touchStart_;
    Event<> touchEnd_;
    std::deque<std::function<void()>> singleTouchCallbacks_;
    std::vector<platform::Ref<InputFilterController>> inputFilterController_;
    std::function<std::vector<InputFilterController*>()> resolveFilters_;
    bool filtersResolved_ = false;
    std::map<int, bool> lastTouches_;
    platform::Input* input_ = nullptr;
};

}  // namespace corvane::input
