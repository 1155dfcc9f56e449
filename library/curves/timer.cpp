#include "library/curves/timer.h"

#include "platform/core/world.h"

namespace corvane::curves {

platform::Promise<> Timer::Play() {
    if (playing_) return promise_;
    // A paused run goes on with the promise its waiters already hold.
    if (!started_) promise_ = platform::Promise<>();
    if (duration_ <= 0) {
        Complete();
    } else {
        started_ = true;
        playing_ = true;
    }
    return promise_;
}

void Timer::Pause() {
    if (started_) playing_ = false;
}

void Timer::Resume() {
    if (started_) playing_ = true;
}

void Timer::Stop() {
    time_ = 0;
    started_ = false;
    playing_ = false;
}

void Timer::Update() {
    if (!playing_) return;
    const platform::Time& t = world().time();
    time_ += scaledTime_ ? t.deltaTime : t.unscaledDeltaTime;
    if (time_ >= duration_) Complete();
}

void Timer::Complete() {
    time_ = 0;
    started_ = false;
    playing_ = false;
    // Copy first: a waiter may start the next run, which replaces promise_.
    platform::Promise<> done = promise_;
    done.Resolve();
    Finish.Raise();
}

}  // namespace corvane::curves
