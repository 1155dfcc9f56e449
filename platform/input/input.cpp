/*
 * Turns finger events fed between frames into touches whose phases last a whole frame. Feeding
 * changes touches_ and the index live_; EndFrame, called after the frame, drops ended touches,
 * resets the rest and rebuilds that index.
 */
#include "platform/input/input.h"

#include <algorithm>

namespace platform {

bool Input::GetKeyDown(const std::string& key) const {
    return std::find(keysDown_.begin(), keysDown_.end(), key) != keysDown_.end();
}

Touch* Input::FindTouch(int finger) {
    auto it = live_.find(finger);
    // The pointer goes into touches_, so it is valid only until a touch is added or erased.
    return it == live_.end() ? nullptr : &touches_[it->second];
}

bool Input::IsFingerDown(int finger) const {
    return const_cast<Input*>(this)->FindTouch(finger) != nullptr;
}

void Input::FingerDown(int finger, Vec2 position) {
    if (observer) observer(FingerEvent::Down, finger, position);
    if (Touch* t = FindTouch(finger)) {
        t->deltaPosition = position - t->position;
        t->position = position;
        return;
    }
    // The index is taken before push_back, so it is the slot the new touch will occupy.
    live_[finger] = touches_.size();
    touches_.push_back(Touch{finger, position, {}, TouchPhase::Began, 1});
}

void Input::FingerMove(int finger, Vec2 position) {
    if (observer) observer(FingerEvent::Move, finger, position);
    Touch* t = FindTouch(finger);
    if (!t) return;
    t->deltaPosition = position - t->position;
    t->position = position;
    // Began outlasts a move in the same frame, or the game would miss the start.
    if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
}

void Input::FingerUp(int finger, Vec2 position) {
    if (observer) observer(FingerEvent::Up, finger, position);
    Touch* t = FindTouch(finger);
    if (!t) return;
    t->deltaPosition = position - t->position;
    t->position = position;
    // A touch that began and ended between two frames still shows as began for one frame.
    if (t->phase == TouchPhase::Began) {
        pendingUps_.push_back(finger);
        return;
    }
    t->phase = TouchPhase::Ended;
    Forget(finger);
}

void Input::EndFrame() {
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Touch& t) {
                                      return t.phase == TouchPhase::Ended ||
                                             t.phase == TouchPhase::Canceled;
                                  }),
                   touches_.end());
    // Erasing shifts positions: if slot 0 ended, the touch in slot 1 is now in slot 0.
    live_.clear();
    for (size_t i = 0; i < touches_.size(); ++i) {
        touches_[i].phase = TouchPhase::Stationary;
        touches_[i].deltaPosition = {};
        live_[touches_[i].fingerId] = i;
    }
    // Runs after the rebuild, which would otherwise overwrite Ended with Stationary. A quick tap
    // thus shows Began in one frame and Ended in the next.
    for (int finger : pendingUps_)
        if (Touch* t = FindTouch(finger)) {
            t->phase = TouchPhase::Ended;
            Forget(finger);
        }
    pendingUps_.clear();
    keysDown_.clear();
}

}  // namespace platform
