#pragma once
// Repeats one haptic at a fixed interval while enabled; the remainder past the interval is
// dropped, so it never fires twice in one frame.

#include "library/feedback/feedback_controller.h"

namespace corvane::feedback {

struct HapticLoopModel {
    HapticTypes HapticType = HapticTypes::LightImpact;
    float Interval = 0.3f;
    bool ScaledTime = true;
    HapticLoopModel Clone() const { return *this; }
};

class HapticLoopController : public platform::Component, public IFeedbackObject {
public:
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    int Id() const { return id_; }
    void SetId(int id) { id_ = id; }
    const HapticLoopModel& Model() const { return model_; }
    void SetModel(const HapticLoopModel& model) { model_ = model; }

    void Update() override;
    void Inject(platform::di::Container& container) override;

private:
    bool enabled_ = false;
    int id_ = -1;
    HapticLoopModel model_;
    float time_ = 0;
    FeedbackController* feedbackController_ = nullptr;
};

}  // namespace corvane::feedback
