/*
 * Turns live finger input into a JSON-lines file and feeds such a file back into Input frame by
 * frame. The recorder hooks Input's observer and appends a line for each touch; the replayer
 * parses the whole file in its constructor and hands out the events as frames come up. Both sides
 * number a touch by the frame about to run, frameCount + 1, which is why replay has to step before
 * the frame does.
 */
#include "game/autoplay/touch_recording.h"

#include <fmt/format.h>

#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/checked_number.h"
#include "platform/core/content_file.h"
#include "platform/core/world.h"

namespace stumbrix {

namespace {
// These words are the file format: TouchReplayer's constructor matches the same three strings and
// rejects others.
const char* KindName(platform::FingerEvent kind) {
    switch (kind) {
        case platform::FingerEvent::Down:
            return "down";
        case platform::FingerEvent::Move:
            return "move";
        case platform::FingerEvent::Up:
            return "up";
    }
    return "down";
}
}  // namespace

TouchRecorder::TouchRecorder(platform::World& world, const std::string& path, uint64_t seed)
    : world_(world) {
    // Written as it is played, so a run that is killed still leaves what it recorded.
    ok_ = out_.Open(path, true) &&
          out_.Append(nlohmann::json{{"recording", 1}, {"seed", seed}}.dump() + '\n');
    // A failed open or header leaves the observer unhooked, so no touch is recorded.
    if (!ok_) return;
    // Append comes before the old ok_ in the condition, so later touches are still attempted after
    // a failure, yet one failure keeps ok_ false for good.
    world_.GetSystem<platform::Input>().observer = [this](platform::FingerEvent kind, int finger,
                                                          platform::Vec2 p) {
        // The frame about to run is the one that sees this touch.
        ok_ = out_.Append(nlohmann::json{{"frame", world_.time().frameCount + 1},
                                         {"event", KindName(kind)},
                                         {"finger", finger},
                                         {"x", p.x},
                                         {"y", p.y}}
                              .dump() +
                          '\n') &&
              ok_;
    };
}

TouchRecorder::~TouchRecorder() {
    // The observer captures this, so it must be unhooked before the recorder is gone.
    Finish();
}

bool TouchRecorder::Finish() {
    // Runs once: the destructor's call after an explicit Finish() must not clear an observer that
    // someone else has set since.
    if (!finished_) {
        finished_ = true;
        world_.GetSystem<platform::Input>().observer = nullptr;
        out_.Close();
    }
    return ok_;
}

namespace {

// Integers must be written as integers within range: a float such as 1e20 has no integer value,
// and casting one anyway is undefined.
int64_t WholeField(const nlohmann::json& j, const char* key, int64_t lo, int64_t hi) {
    const auto& v = j.at(key);
    // Checked before the signed read below, where an unsigned value above the int64_t maximum
    // would wrap. The cast of hi relies on hi not being negative. A finger of 2147483648 stops
    // here; -1 passes and is caught by the lo test.
    if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(hi))
        throw std::runtime_error(fmt::format("\"{}\" is out of range", key));
    if (!v.is_number_integer())
        throw std::runtime_error(fmt::format("\"{}\" must be a whole number", key));
    int64_t n = v.get<int64_t>();
    if (n < lo || n > hi) throw std::runtime_error(fmt::format("\"{}\" is out of range", key));
    return n;
}

}  // namespace

TouchReplayer::TouchReplayer(platform::World& world, const std::string& path) : world_(world) {
    std::string why;
    auto text = platform::ReadBoundedFile(path, platform::content_limits::kRecordingBytes, why);
    if (!text) {
        error_ = "Cannot replay " + why;
        unreadable_ = true;
        return;
    }
    std::istringstream in(std::move(*text));
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Blank lines are skipped but already counted, so the number in an error matches the file.
        if (line.empty()) continue;
        try {
            auto j = platform::ParseJsonChecked(line, fmt::format("{}:{}", path, number));
            if (j.contains("recording")) {
                // The seed is optional: without it Seed() stays empty.
                if (j.contains("seed")) {
                    if (!j["seed"].is_number_integer())
                        throw std::runtime_error("\"seed\" must be a whole number");
                    seed_ = j["seed"].get<uint64_t>();
                }
                continue;
            }
            Event e;
            e.frame = WholeField(j, "frame", 0, std::numeric_limits<int64_t>::max());
            std::string kind = j.at("event").get<std::string>();
            if (kind == "down")
                e.kind = platform::FingerEvent::Down;
            else if (kind == "move")
                e.kind = platform::FingerEvent::Move;
            else if (kind == "up")
                e.kind = platform::FingerEvent::Up;
            else
                throw std::runtime_error(fmt::format("unknown event \"{}\"", kind));
            e.finger =
                static_cast<int>(WholeField(j, "finger", 0, std::numeric_limits<int>::max()));
            // Out-of-range coordinates were turned into null above, which get<float> refuses.
            e.position = {j.at("x").get<float>(), j.at("y").get<float>()};
            events_.push_back(e);
        } catch (const std::exception& ex) {
            // One bad line discards every event read so far, so Finished() is true at once and no
            // partial run is played.
            error_ = fmt::format("{}:{}: {}", path, number, ex.what());
            events_.clear();
            return;
        }
    }
}

void TouchReplayer::Step() {
    auto& input = world_.GetSystem<platform::Input>();
    int64_t frame = world_.time().frameCount + 1;
    // Events go out in file order, without sorting. With frames 5, 5, 7, the step at frameCount 4
    // feeds the first two, the next none, and the one at frameCount 6 the last. Using <= also
    // delivers events whose frame has already passed, instead of blocking the queue.
    while (next_ < events_.size() && events_[next_].frame <= frame) {
        const Event& e = events_[next_++];
        switch (e.kind) {
            case platform::FingerEvent::Down:
                input.FingerDown(e.finger, e.position);
                break;
            case platform::FingerEvent::Move:
                input.FingerMove(e.finger, e.position);
                break;
            case platform::FingerEvent::Up:
                input.FingerUp(e.finger, e.position);
                break;
        }
    }
}

}  // namespace stumbrix
