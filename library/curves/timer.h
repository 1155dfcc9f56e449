#pragma once
// A countdown component that can be awaited: Play returns the promise of the current run, which
// resolves (then Finish is raised) once the elapsed time reaches Duration. A Duration of 0 or
// less completes inside Play.

#include "library/events/event.h"
#include "platform/async/promise.h"
#include "platform/core/object.h"

namespace corvane::curves {

class Timer : public platform::Component {
public:
    Event<> Finish;

    float Duration() const { return duration_; }
    void SetDuration(float seconds) { duration_ = seconds; }
    float CurrentTime() const { return time_; }
    bool IsPlaying() const { return playing_; }
    bool IsStarted() const { return started_; }
    bool ScaledTime() const { return scaledTime_; }
    void SetScaledTime(bool scaled) { scaledTime_ = scaled; }

    // While playing: the same promise, nothing changes. After a Pause the run goes on from the
    // elapsed time, and its promise is kept.
    platform::Promise<> Play();
    void Pause();
    void Resume();
    // Ends the run without resolving it: whoever waits on its promise waits forever.
    void Stop();
    void Reset() { time_ = 0; }

    void Update() override;

private:
    void Complete();

    float duration_ = 0;
    float time_ = 0;
    bool started_ = false;
    bool playing_ = false;
    bool scaledTime_ = true;
    platform::Promise<> promise_ = platform::Promise<>::Resolved();
};

}  // namespace corvane::curves
