#pragma once
// The one logging operation: every line reads "[{sender type}] {message}".

#include <fmt/format.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace platform {

enum class LogLevel { Info, Warning, Error };

// Unqualified, demangled type name ("GameController" for stumbrix::GameController).
std::string TypeNameOf(const std::type_info& type);
template <class T>
std::string TypeName() {
    static const std::string name = TypeNameOf(typeid(T));
    return name;
}

class Log {
public:
    using Sink = std::function<void(LogLevel, const std::string& line)>;

    // The single write path: formats "[{0}] {1}" and hands the line to every sink.
    static void Write(LogLevel level, std::string_view sender, std::string_view message);

    // A sender is any object but text; text senders take the overloads further down.
    template <class T>
    requires(!std::is_convertible_v<const T&, std::string_view>) static void Info(
        const T& sender, std::string_view message) {
        Write(LogLevel::Info, TypeNameOf(typeid(sender)), message);
    }
    template <class T>
    requires(!std::is_convertible_v<const T&, std::string_view>) static void Warning(
        const T& sender, std::string_view message) {
        Write(LogLevel::Warning, TypeNameOf(typeid(sender)), message);
    }
    template <class T>
    requires(!std::is_convertible_v<const T&, std::string_view>) static void Error(
        const T& sender, std::string_view message) {
        Write(LogLevel::Error, TypeNameOf(typeid(sender)), message);
    }
    // For static code with no instance at hand.
    static void Info(std::string_view sender, std::string_view message) {
        Write(LogLevel::Info, sender, message);
    }
    static void Warning(std::string_view sender, std::string_view message) {
        Write(LogLevel::Warning, sender, message);
    }
    static void Error(std::string_view sender, std::string_view message) {
        Write(LogLevel::Error, sender, message);
    }
    // A literal sender name would otherwise pick the templates above and log its array type.
    static void Info(const char* sender, std::string_view message) {
        Write(LogLevel::Info, sender, message);
    }
    static void Warning(const char* sender, std::string_view message) {
        Write(LogLevel::Warning, sender, message);
    }
    static void Error(const char* sender, std::string_view message) {
        Write(LogLevel::Error, sender, message);
    }

    // Adds a sink; returns an id for RemoveSink. Standard error is a sink installed by default.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    static void SetStderrEnabled(bool enabled);
    // Lines below this level stay off standard error; the file and the sinks still get them.
    static void SetStderrMinimumLevel(LogLevel level);
    // Also append every line to this file (the data folder's log); empty path closes it.
    // Past `maxBytes` the file becomes "<path>.1" (replacing the one before) and starts anew,
    // so the log of a long-lived install stays at most twice that size.
    static constexpr std::uintmax_t kMaxFileBytes = 1u << 20;
    static void SetFile(const std::string& path, std::uintmax_t maxBytes = kMaxFileBytes);
};

// Collects log lines while alive; for tests and tools.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    struct Line {
        LogLevel level;
        std::string text;
    };
    const std::vector<Line>& Lines() const { return lines_; }
    bool Contains(std::string_view text, LogLevel level) const;
    bool Contains(std::string_view text) const;
    int Count(LogLevel level) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
    int id_;
};

}  // namespace platform
