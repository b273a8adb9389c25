/*
 * Filters log messages by a minimum level and hands them to the installed sink, or to stderr when
 * there is none. The sink and the level are process-wide. LogWrite holds one mutex while it calls
 * the sink, so sink calls do not overlap, and a sink must not write a log line or call SetLogSink
 * itself. LogCapture swaps its own sink in and puts the previous one back when destroyed.
 */
#include "platform/base/Log.h"

#include <cstdio>
#include <mutex>

namespace steplog {
namespace {

std::mutex& LogMutex() {
    static std::mutex mutex;
    return mutex;
}
LogSink& Sink() {
    static LogSink sink;
    return sink;
}
LogLevel& Minimum() {
    static LogLevel level = LogLevel::Info;
    return level;
}

const char* LevelTag(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

}  // namespace

LogSink SetLogSink(LogSink sink) {
    std::lock_guard lock(LogMutex());
    LogSink previous = std::move(Sink());
    Sink() = std::move(sink);
    return previous;
}

void SetLogLevel(LogLevel minimum) {
    Minimum() = minimum;
}

bool LogEnabled(LogLevel level) {
    // Relies on LogLevel being declared from least to most severe.
    return static_cast<int>(level) >= static_cast<int>(Minimum());
}

void LogWrite(LogLevel level, std::string_view message) {
    if (!LogEnabled(level)) return;
    std::lock_guard lock(LogMutex());
    if (Sink()) {
        Sink()(level, message);
        return;
    }
    std::fprintf(stderr, "[%s] %.*s\n", LevelTag(level), static_cast<int>(message.size()), message.data());
}

std::string FormatMessage(fmt::string_view format, fmt::format_args args) {
    try {
        return fmt::vformat(format, args);
    } catch (const fmt::format_error&) {
        // With a single argument, "{2}" throws and comes back as the raw text "{2}".
        return std::string(format.data(), format.size());
    }
}

std::string FormatSeconds(double seconds) {
    return fmt::format("{:.2f}", seconds);
}

LogCapture::LogCapture() {
    // The sink captures this, so the object must stay at its address while installed. Nested
    // captures must end in reverse order, or a restored sink could point to a destroyed one.
    previous_ = SetLogSink([this](LogLevel level, std::string_view text) {
        lines_.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    SetLogSink(std::move(previous_));
}

bool LogCapture::Contains(std::string_view fragment) const {
    for (const auto& line : lines_)
        if (line.text.find(fragment) != std::string::npos) return true;
    return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    for (const auto& line : lines_)
        if (line.level == level && line.text.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace steplog
