#pragma once
// Blood bursts and stains where a bone hits the ground; made only when blood is enabled.

#include "platform/core/object.h"

namespace stumbrix {

struct Settings;
struct BoneCollideSignal;

class BloodFxView : public platform::Component {
public:
    void Inject(platform::di::Container& container) override;
    int BurstCount() const { return bursts_; }

private:
    void OnBoneCollide(const BoneCollideSignal& signal);
    const Settings* settings_ = nullptr;
    platform::di::Container* container_ = nullptr;
    int bursts_ = 0;
};

}  // namespace stumbrix
