#pragma once
// A timeline of tweens, intervals and callbacks, itself a tween (loops, delay, ease on its time).
//
// Children run on the sequence's clock: their own update type, real-time flag and time scale
// are ignored, and an endless child plays one loop. A child's span (delay plus all its loops) is
// measured when it is added, so build a nested sequence fully before adding it. Restart and
// Incremental loops of a sequence both rewind its children; Yoyo loops run the timeline
// backwards, callbacks included. Callbacks at time 0 run on the first step. KillTarget sees only
// the sequence's own target, not its children's.

#include <vector>

#include "platform/tween/tween.h"

namespace platform {

class Sequence final : public Tween {
public:
    // Made by TweenEngine::Sequence(); not for direct use.
    Sequence();

    // At the end of the timeline. A tween (or sequence) can be added to one sequence only and
    // only before it has started; it is then owned and stepped by this sequence.
    SequencePtr Append(TweenPtr tween);
    // Starts with the most recently appended, joined or inserted tween.
    SequencePtr Join(TweenPtr tween);
    // At `time` seconds of this timeline; the timeline grows when needed.
    SequencePtr Insert(float time, TweenPtr tween);
    // At the start; everything already there moves later by the tween's span.
    SequencePtr Prepend(TweenPtr tween);
    SequencePtr AppendInterval(float seconds);
    SequencePtr PrependInterval(float seconds);
    SequencePtr AppendCallback(TweenCallback callback);
    SequencePtr InsertCallback(float time, TweenCallback callback);
    SequencePtr PrependCallback(TweenCallback callback);

    size_t EntryCount() const { return entries_.size(); }

protected:
    void Render(int cycle, float from, float to, bool cycleStart) override;
    void Rewind() override;
    void OnKilled() override;

private:
    struct Entry {
        float at = 0;
        TweenPtr tween;  // null for a callback
        TweenCallback callback;
        float Span() const;
    };
    SequencePtr Self();
    bool Adopt(const TweenPtr& tween);
    void Place(float at, TweenPtr tween);
    void Shift(float seconds);

    std::vector<Entry> entries_;  // kept sorted by `at`, stable
    float lastInsertAt_ = 0;
};

}  // namespace platform
