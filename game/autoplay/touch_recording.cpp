#include "game/autoplay/touch_recording.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "platform/core/world.h"

namespace stumbrix {

namespace {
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
    : world_(world), out_(path, std::ios::trunc) {
    if (!out_) return;
    out_ << nlohmann::json{{"recording", 1}, {"seed", seed}}.dump() << '\n';
    out_.flush();
    if (!out_) return;
    world_.GetSystem<platform::Input>().observer = [this](platform::FingerEvent kind, int finger,
                                                          platform::Vec2 p) {
        // The frame about to run is the one that sees this touch.
        out_ << nlohmann::json{{"frame", world_.time().frameCount + 1},
                               {"event", KindName(kind)},
                               {"finger", finger},
                               {"x", p.x},
                               {"y", p.y}}
                    .dump()
             << '\n';
    };
}

TouchRecorder::~TouchRecorder() {
    Finish();
}

bool TouchRecorder::Finish() {
    if (!finished_) {
        finished_ = true;
        world_.GetSystem<platform::Input>().observer = nullptr;
        out_.flush();
        out_.close();
    }
    return !out_.fail();
}

TouchReplayer::TouchReplayer(platform::World& world, const std::string& path) : world_(world) {
    std::ifstream in(path);
    if (!in) {
        error_ = fmt::format("{}: cannot open the recording", path);
        return;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty()) continue;
        try {
            auto j = nlohmann::json::parse(line);
            if (j.contains("recording")) {
                if (j.contains("seed")) seed_ = j["seed"].get<uint64_t>();
                continue;
            }
            Event e;
            e.frame = j.at("frame").get<int64_t>();
            std::string kind = j.at("event").get<std::string>();
            if (kind == "down")
                e.kind = platform::FingerEvent::Down;
            else if (kind == "move")
                e.kind = platform::FingerEvent::Move;
            else if (kind == "up")
                e.kind = platform::FingerEvent::Up;
            else
                throw std::runtime_error(fmt::format("unknown event \"{}\"", kind));
            e.finger = j.at("finger").get<int>();
            e.position = {j.at("x").get<float>(), j.at("y").get<float>()};
            events_.push_back(e);
        } catch (const std::exception& ex) {
            error_ = fmt::format("{}:{}: {}", path, number, ex.what());
            events_.clear();
            return;
        }
    }
}

void TouchReplayer::Step() {
    auto& input = world_.GetSystem<platform::Input>();
    int64_t frame = world_.time().frameCount + 1;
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
