/*
 * Lays tweens and callbacks out on one timeline and plays them by moving its children's playheads.
 * The building calls check a tween with Adopt, file it in entries_ by start time and stretch
 * duration_ to cover it, while lastInsertAt_ remembers where a later Join starts. Playback reaches
 * Render as a move between two times within a loop; entries touched by the move are stepped or
 * called, in reverse order when time runs backwards.
 */
#include "platform/tween/sequence.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"

namespace platform {

Sequence::Sequence() : Tween(0) {
    ease_ = Ease::Linear;
}

float Sequence::Entry::Span() const {
    return tween ? tween->SpanInParent() : 0.0f;
}

SequencePtr Sequence::Self() {
    return std::static_pointer_cast<Sequence>(shared_from_this());
}

// Makes this sequence the parent, after which the tween refuses its own Complete, Kill and Goto.
// On false the builders leave the timeline as it was.
bool Sequence::Adopt(const TweenPtr& tween) {
    if (!tween) {
        Log::Write(LogLevel::Error, "TweenEngine", "Cannot add a missing tween to a sequence");
        return false;
    }
    if (tween.get() == this || tween->parent_ || tween->started_ || tween->killed_) {
        Log::Write(LogLevel::Error, "TweenEngine",
                   "A tween joins a sequence only once, before it starts and while alive");
        return false;
    }
    if (tween->loops_ < 0)
        Log::Write(LogLevel::Warning, "TweenEngine",
                   "An endless tween inside a sequence plays one loop");
    tween->parent_ = this;
    return true;
}

void Sequence::Place(float at, TweenPtr tween) {
    Entry e;
    e.at = std::max(0.0f, at);
    e.tween = std::move(tween);
    // Worked out before e is moved into the list. upper_bound then files the entry behind those
    // with the same start, so equal times keep the order they were added in.
    float end = e.at + e.Span();
    auto it = std::upper_bound(entries_.begin(), entries_.end(), e.at,
                               [](float t, const Entry& x) { return t < x.at; });
    entries_.insert(it, std::move(e));
    duration_ = std::max(duration_, end);
}

void Sequence::Shift(float seconds) {
    for (Entry& e : entries_) e.at += seconds;
    lastInsertAt_ += seconds;
    duration_ += seconds;
}

SequencePtr Sequence::Append(TweenPtr tween) {
    if (Adopt(tween)) {
        // Taken before Place grows duration_: with 2 seconds laid out, a 1 second tween starts at
        // 2, the total becomes 3 and a following Join also starts at 2.
        lastInsertAt_ = duration_;
        Place(duration_, std::move(tween));
    }
    return Self();
}

SequencePtr Sequence::Join(TweenPtr tween) {
    if (Adopt(tween)) Place(lastInsertAt_, std::move(tween));
    return Self();
}

SequencePtr Sequence::Insert(float time, TweenPtr tween) {
    if (Adopt(tween)) {
        lastInsertAt_ = std::max(0.0f, time);
        Place(lastInsertAt_, std::move(tween));
    }
    return Self();
}

SequencePtr Sequence::Prepend(TweenPtr tween) {
    if (Adopt(tween)) {
        Shift(tween->SpanInParent());
        lastInsertAt_ = 0;
        Place(0, std::move(tween));
    }
    return Self();
}

SequencePtr Sequence::AppendInterval(float seconds) {
    duration_ += std::max(0.0f, seconds);
    return Self();
}

SequencePtr Sequence::PrependInterval(float seconds) {
    Shift(std::max(0.0f, seconds));
    return Self();
}

SequencePtr Sequence::AppendCallback(TweenCallback callback) {
    return InsertCallback(duration_, std::move(callback));
}

// Leaves lastInsertAt_ alone, so a Join after a callback starts where it would have without it.
SequencePtr Sequence::InsertCallback(float time, TweenCallback callback) {
    Entry e;
    e.at = std::max(0.0f, time);
    e.callback = std::move(callback);
    auto it = std::upper_bound(entries_.begin(), entries_.end(), e.at,
                               [](float t, const Entry& x) { return t < x.at; });
    duration_ = std::max(duration_, e.at);
    entries_.insert(it, std::move(e));
    return Self();
}

SequencePtr Sequence::PrependCallback(TweenCallback callback) {
    return InsertCallback(0, std::move(callback));
}

void Sequence::Rewind() {
    // Latest first, so earlier tweens of the same value win.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (it->tween && it->tween->started_) {
            it->tween->Rewind();
            it->tween->delayDone_ = false;
        }
    position_ = 0;
    complete_ = false;
    rendered_ = false;
}

void Sequence::OnKilled() {
    for (Entry& e : entries_)
        if (e.tween) e.tween->MarkKilled(false);
}

void Sequence::Render(int, float from, float to, bool cycleStart) {
    float d = duration_;
    // The sequence's own ease bends its time.
    auto bend = [&](float x) {
        if (d <= 0 || (ease_ == Ease::Linear && !easeCurve_)) return x;
        // Clamped so an ease that overshoots cannot leave the timeline. With d = 4 and InQuad, x =
        // 2 becomes 0.25 * 4 = 1.
        return std::clamp(EaseFraction(std::clamp(x / d, 0.0f, 1.0f)), 0.0f, 1.0f) * d;
    };
    from = bend(from);
    to = bend(to);
    // A loop that starts over resets what the previous loop left behind.
    if (cycleStart && from <= 0) {
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
            if (it->tween && it->tween->started_) {
                it->tween->Rewind();
                it->tween->delayDone_ = false;
            }
    }
    if (to >= from) {
        for (size_t i = 0; i < entries_.size() && !killed_; ++i) {
            Entry& e = entries_[i];
            if (!e.tween) {
                // The window excludes from and includes to, so a callback on the border between
                // two steps runs once. At a cycle start from counts too, or callbacks at 0 would
                // be missed.
                bool reached = cycleStart ? e.at >= from : e.at > from;
                if (reached && e.at <= to) Call(e.callback);
                continue;
            }
            if (e.at > to) continue;
            float span = e.Span();
            if (e.tween->complete_ && from >= e.at + span) continue;
            // A step past the child's end is cut to its span so it still reaches its final value:
            // placed at 1 with span 2, a move to 4 asks for min(3, 2) = 2.
            e.tween->GotoInternal(std::min(to - e.at, span));
        }
    } else {
        for (size_t i = entries_.size(); i-- > 0 && !killed_;) {
            Entry& e = entries_[i];
            if (!e.tween) {
                // Mirror of the forward window: to is included and from is not.
                if (e.at >= to && e.at < from) Call(e.callback);
                continue;
            }
            if (!e.tween->started_ || from < e.at) continue;
            float span = e.Span();
            if (to >= e.at + span && e.tween->complete_) continue;
            e.tween->GotoInternal(std::clamp(to - e.at, 0.0f, span));
        }
    }
}

}  // namespace platform
