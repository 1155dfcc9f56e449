#include "platform/core/log.h"

#include "platform/core/state_file.h"

#include <cxxabi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace platform {

std::string TypeNameOf(const std::type_info& type) {
    // Asked for on hot paths (container look-ups, signals, per-frame log lines): demangle each
    // type once per thread.
    thread_local std::unordered_map<std::type_index, std::string> names;
    // One look-up serves both cases: a new type gets an empty entry that is filled in below.
    auto [it, added] = names.try_emplace(std::type_index(type));
    if (!added) return it->second;
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // Drop template arguments, then namespaces: "a::b::Foo<int>" reads "Foo".
    if (auto lt = name.find('<'); lt != std::string::npos) name.erase(lt);
    // Must follow the template cut: in "a::Foo<b::Bar>" the last "::" would otherwise lie inside
    // the brackets and leave "Bar>".
    if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    it->second = name;
    return name;
}

namespace {
struct LogState {
    std::mutex mutex;
    std::map<int, Log::Sink> sinks;
    int nextId = 1;
    bool toStderr = true;
    LogLevel stderrMinimum = LogLevel::Info;
    AppendFile file;
    std::string path;
    std::uintmax_t fileBytes = 0;
    std::uintmax_t maxFileBytes = Log::kMaxFileBytes;
    bool failing = false;  // the last write to the file failed; said once on stderr

    // Called with the mutex held. The log cannot log its own trouble: it goes to stderr.
    void Complain(const std::string& error, const char* after) {
        if (failing) return;
        failing = true;
        std::fprintf(stderr, "error: [Log] %s; %s\n", error.c_str(), after);
    }
    void OpenFile() {
        std::error_code error;
        fileBytes = std::filesystem::file_size(path, error);
        if (error) fileBytes = 0;
        if (fileBytes >= maxFileBytes) {
            // Renaming replaces whatever is at the old name, never writing through a link.
            std::filesystem::rename(path, path + ".1", error);
            if (!error) fileBytes = 0;
        }
        if (!file.Open(path)) Complain(file.Error(), "the log is not kept in a file this run");
    }
    void Append(std::string_view text) {
        if (!file.IsOpen()) return;
        if (!file.Append(text)) {
            Complain(file.Error(), "log lines are lost until it can be written again");
            return;
        }
        failing = false;
        fileBytes += text.size();
        if (fileBytes >= maxFileBytes) {
            file.Close();
            OpenFile();
        }
    }
};
LogState& State() {
    static LogState state;
    return state;
}
const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}
// The log file's lines carry the real time (UTC, milliseconds), whatever clock the game runs on,
// so a player's report can be matched with what happened when.
std::string Timestamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", utc.tm_year + 1900,
                       utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, ms);
}
}  // namespace

void Log::Write(LogLevel level, std::string_view sender, std::string_view message) {
    std::string line = fmt::format("[{0}] {1}", sender, message);
    auto& s = State();
    std::map<int, Sink> sinks;
    {
        std::lock_guard lock(s.mutex);
        if (s.toStderr && level >= s.stderrMinimum)
            std::fprintf(stderr, "%s: %s\n", LevelName(level), line.c_str());
        if (s.file.IsOpen())
            s.Append(fmt::format("{} {}: {}\n", Timestamp(), LevelName(level), line));
        sinks = s.sinks;
    }
    // Outside the lock so a sink may log or remove itself.
    for (auto& [id, sink] : sinks) sink(level, line);
}

int Log::AddSink(Sink sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Ids start at 1 and are not reused, so -1 can stand for no sink.
    int id = s.nextId++;
    s.sinks[id] = std::move(sink);
    return id;
}

void Log::RemoveSink(int id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}

void Log::SetStderrEnabled(bool enabled) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.toStderr = enabled;
}

void Log::SetStderrMinimumLevel(LogLevel level) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.stderrMinimum = level;
}

void Log::SetFile(const std::string& path, std::uintmax_t maxBytes) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.file.Close();
    s.failing = false;
    s.path = path;
    s.maxFileBytes = std::max<std::uintmax_t>(maxBytes, 1);
    if (!path.empty()) s.OpenFile();
}

LogCapture::LogCapture() {
    // The captured this is why a LogCapture cannot be copied and must unregister itself when
    // destroyed.
    id_ = Log::AddSink([this](LogLevel level, const std::string& line) {
        lines_.push_back({level, line});
    });
}

LogCapture::~LogCapture() {
    Log::RemoveSink(id_);
}

bool LogCapture::Contains(std::string_view text, LogLevel level) const {
    for (auto& l : lines_)
        if (l.level == level && l.text.find(text) != std::string::npos) return true;
    return false;
}

bool LogCapture::Contains(std::string_view text) const {
    for (auto& l : lines_)
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(LogLevel level) const {
    int n = 0;
    for (auto& l : lines_) n += l.level == level;
    return n;
}

}  // namespace platform
