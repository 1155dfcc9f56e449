/*
 * Holds the non-template part of promises: turning errors into text and keeping the one
 * process-wide handler for unhandled failures. Promise's Done overloads reach that handler through
 * ReportUnhandled.
 */
#include "platform/async/promise.h"

#include <fmt/format.h>

#include "platform/core/log.h"

namespace platform {

std::string ErrorMessage(const std::exception_ptr& error) {
    if (!error) return "no error";
    try {
        // Rethrowing is how the stored exception's type is found; the catch clauses then pick the
        // text.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (const std::string& s) {
        return s;
    } catch (const char* s) {
        return s ? s : "unknown error";
    } catch (...) {
        return "unknown error";
    }
}

namespace promise_detail {
namespace {

void DefaultHandler(std::string_view sender, const std::exception_ptr& error) {
    Log::Error("Promise", fmt::format("Unhandled promise exception from {0}:\r\n{1}", sender,
                                      ErrorMessage(error)));
}

UnhandledPromiseHandler& Handler() {
    // Built on first use, so a report made during static initialisation still finds the default
    // handler.
    static UnhandledPromiseHandler handler = DefaultHandler;
    return handler;
}

}  // namespace

void ReportUnhandled(std::string_view sender, const std::exception_ptr& error) {
    // The handler is the last stop; a failure inside it must not unwind into a frame callback.
    try {
        auto handler = Handler();  // a copy: the handler may replace itself
        handler(sender, error);
    } catch (...) {
        // If the installed handler throws, the original error still goes to the log.
        DefaultHandler(sender, error);
    }
}

UnhandledPromiseHandler SetUnhandledHandler(UnhandledPromiseHandler handler) {
    // The move leaves the slot unspecified, so the next line must fill it before anything reports.
    auto previous = std::move(Handler());
    Handler() = handler ? std::move(handler) : UnhandledPromiseHandler(DefaultHandler);
    return previous;
}

void ResetUnhandledHandler() {
    Handler() = DefaultHandler;
}

std::exception_ptr MakeError(std::string text) {
    return std::make_exception_ptr(std::runtime_error(std::move(text)));
}

}  // namespace promise_detail
}  // namespace platform
