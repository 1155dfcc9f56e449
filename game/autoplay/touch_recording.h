#pragma once
// Records every finger fed to Input with its frame number, and plays such a file back.
// File format: one JSON object a line; the first line is a header
// {"recording":1,"seed":N}, then {"frame":F,"event":"down|move|up","finger":I,"x":X,"y":Y}.

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/state_file.h"
#include "platform/input/input.h"

namespace platform {
class World;
}

namespace stumbrix {

class TouchRecorder {
public:
    // Hooks Input's observer; writes to path (a regular file, never through a link). Check Ok()
    // after construction: the header is written at once, so a file that cannot take it fails
    // there, and Error() says why.
    TouchRecorder(platform::World& world, const std::string& path, uint64_t seed);
    ~TouchRecorder();
    bool Ok() const { return ok_; }
    const std::string& Error() const { return out_.Error(); }
    // Unhooks and closes; false when any of the recording failed to reach the file.
    bool Finish();

private:
    platform::World& world_;
    platform::AppendFile out_;
    bool ok_ = false;
    bool finished_ = false;
};

class TouchReplayer {
public:
    struct Event {
        int64_t frame = 0;
        platform::FingerEvent kind = platform::FingerEvent::Down;
        int finger = 0;
        platform::Vec2 position;
    };
    // Reads the whole file; on a bad file Error() says where. A path that names no readable
    // recording at all (missing, a FIFO, a device, larger than a recording may be) is
    // Unreadable: refused before anything is read.
    TouchReplayer(platform::World& world, const std::string& path);
    const std::string& Error() const { return error_; }
    bool Unreadable() const { return unreadable_; }
    std::optional<uint64_t> Seed() const { return seed_; }
    // Call once before every frame: feeds the events of the frame about to run.
    void Step();
    bool Finished() const { return next_ >= events_.size(); }

private:
    platform::World& world_;
    std::vector<Event> events_;
    size_t next_ = 0;
    std::string error_;
    bool unreadable_ = false;
    std::optional<uint64_t> seed_;
};

}  // namespace stumbrix
