/*
 * Each frame, Update asks the filters for permission, reads the touch list and compares it with
 * lastTouches_, which remembers for each list position whether its touch has been started. Ends
 * are handled before starts, and isTouching_ is set before both, so listeners already read the new
 * state. Queued single-touch actions run when a touch starts, or at the end of Update while a
 * finger still counts.
 */
#include "game/player/input/input_controller.h"

#include <algorithm>

#include "game/player/input/input_filter_controller.h"
#include "platform/di/container.h"
#include "platform/input/input.h"

namespace corvane::input {

void InputController::Inject(platform::di::Container& container) {
    // The filters are looked up on first use: the scene that holds them may wire after us.
    platform::di::Container* c = &container;
    resolveFilters_ = [c]() -> std::vector<InputFilterController*> {
        if (auto* f = c->TryResolve<InputFilterController>()) return {f};
        return {};
    };
    // A repeated injection looks up again and adds to the filters already listed, so SetFilters
    // has to follow Inject if its list is to stand alone.
    filtersResolved_ = false;
}

void InputController::SetFilters(std::vector<InputFilterController*> filters) {
    inputFilterController_.clear();
    for (auto* f : filters)
        if (f) inputFilterController_.emplace_back(f);
    filtersResolved_ = true;
}

// The container's filter is fetched before this one is added, because marking the list resolved
// without that lookup would leave it out.
void InputController::AddFilter(InputFilterController* filter) {
    if (!filtersResolved_) {
        filtersResolved_ = true;
        if (resolveFilters_)
            for (auto* f : resolveFilters_())
                if (f) inputFilterController_.emplace_back(f);
    }
    if (filter) inputFilterController_.emplace_back(filter);
}

platform::Input& InputController::Source() const {
    return input_ ? *input_ : world().GetSystem<platform::Input>();
}

bool InputController::FilterPermission() {
    if (!filtersResolved_) {
        filtersResolved_ = true;
        if (resolveFilters_)
            for (auto* f : resolveFilters_())
                if (f) inputFilterController_.emplace_back(f);
    }
    std::erase_if(inputFilterController_, [](const auto& f) { return !f; });
    if (inputFilterController_.empty()) return true;
    bool permitted = false;
    // There is no early exit: each filter has to adopt its held presses even after another has
    // granted permission.
    for (auto& f : inputFilterController_) {
        f->AdoptHeldPresses();
        permitted = permitted || f->IsTouching();
    }
    return permitted;
}

std::vector<InputController::TouchModel> InputController::ReadTouches() const {
    std::vector<TouchModel> out;
    const auto& touches = Source().Touches();
    out.reserve(touches.size());
    for (size_t i = 0; i < touches.size(); ++i)
        out.push_back({touches[i].position, static_cast<int>(i)});
    return out;
}

void InputController::Update() {
    bool permission = FilterPermission();
    std::vector<TouchModel> touches = ReadTouches();
    isTouching_ = permission && !touches.empty();

    // Sorted: a replay may hold a great many fingers in one frame.
    std::vector<int> present;
    present.reserve(touches.size());
    for (auto& t : touches) present.push_back(t.Index);
    std::sort(present.begin(), present.end());
    std::vector<int> known;
    known.reserve(lastTouches_.size());
    for (auto& [index, started] : lastTouches_) known.push_back(index);
    for (int index : known) {
        // Losing permission ends a touch even with the finger still down. The entry goes back to
        // false, so the touch starts anew once permission returns.
        if (!(permission && std::binary_search(present.begin(), present.end(), index))) {
            lastTouches_[index] = false;
            EndStep(index);
        }
    }

    for (auto& t : touches) {
        auto [it, inserted] = lastTouches_.try_emplace(t.Index, false);
        if (!permission) continue;
        if (!it->second) {
            it->second = true;
            StartStep(t);
        }
        if (t.Index == 0) {
            float dpi = Source().Dpi();
            // The delta is in inches: a move of 80 pixels at 160 dpi gives 0.5. On a touch's first
            // frame it is zero, because StartStep has just set lastTouchPosition_ to the same
            // point.
            frameDelta_ = dpi > 0 ? (t.Position - lastTouchPosition_) / dpi : platform::Vec2();
            lastTouchPosition_ = t.Position;
        }
    }

    // Moving even an empty queue allocates a new one.
    if (permission && !touches.empty() && !singleTouchCallbacks_.empty()) {
        auto queued = std::move(singleTouchCallbacks_);
        singleTouchCallbacks_.clear();
        for (auto& action : queued)
            if (action) action();
    }
}

void InputController::StartStep(const TouchModel& touch) {
    if (touch.Index == 0) lastTouchPosition_ = touch.Position;
    touch_.Raise(true);
    // The queue is emptied before its actions run, so an action that queues another does not
    // extend this loop; the new one runs at the end of the same Update.
    auto queued = std::move(singleTouchCallbacks_);
    singleTouchCallbacks_.clear();
    for (auto& action : queued)
        if (action) action();
    touchStart_.Raise();
}

void InputController::EndStep(int index) {
    if (index == 0) frameDelta_ = {};
    // isTouching_ already covers this frame's whole list, so lifting one of two fingers raises
    // nothing.
    if (!isTouching_) {
        touch_.Raise(false);
        touchEnd_.Raise();
    }
}

void InputController::OnSingleTouch(std::function<void()> action) {
    singleTouchCallbacks_.push_back(std::move(action));
}

platform::Promise<> InputController::OnSingleTouch() {
    if (isTouching_) return platform::Promise<>::Resolved();
    platform::Promise<> promise;
    OnSingleTouch([promise]() mutable {
        if (promise.IsPending()) promise.Resolve();
    });
    return promise;
}

// Reads the unfiltered list, so it gives a position even when the filters refuse the touch.
platform::Vec2 InputController::GetTouchPosition() const {
    const auto& touches = Source().Touches();
    return touches.empty() ? platform::Vec2() : touches.front().position;
}

}  // namespace corvane::input
