/*
 * Holds a world's first fatal message and, through a log sink, the first error line logged during
 * the system's life.
 */
#include "platform/core/fatal_error.h"

#include "platform/core/log.h"

namespace platform {

FatalError::FatalError() {
    // The sink captures this, so the destructor must remove it.
    sink_ = Log::AddSink([this](LogLevel level, const std::string& line) {
        if (level == LogLevel::Error && firstLoggedError_.empty()) firstLoggedError_ = line;
    });
}

FatalError::~FatalError() {
    Log::RemoveSink(sink_);
}

void FatalError::Report(World& world, std::string_view sender, const std::string& message) {
    auto& fatal = world.GetSystem<FatalError>();
    if (fatal.message_) return;
    // Logged before it is stored, so FirstLoggedError is filled too.
    Log::Error(sender, message);
    fatal.message_ = message;
}

const std::optional<std::string>& FatalError::Of(World& world) {
    static const std::optional<std::string> none;
    auto* fatal = world.FindSystem<FatalError>();
    return fatal ? fatal->message_ : none;
}

}  // namespace platform
