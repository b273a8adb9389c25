#pragma once
// The platform log: three levels, messages formatted with numbered placeholders ("Loaded {1} bytes
// in {0} sec"). Information and warnings carry no stack trace. Output goes to stderr unless a sink
// is installed (the engine routes it to the platform log, tests capture it).

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace steplog {

enum class LogLevel { Info, Warning, Error };

using LogSink = std::function<void(LogLevel level, std::string_view message)>;

// Installs a sink; returns the previous one. An empty sink restores stderr output.
LogSink SetLogSink(LogSink sink);
// Messages below this level are dropped (default Info).
void SetLogLevel(LogLevel minimum);
// Whether lines of that level are written (callers skip work done only for a log line).
bool LogEnabled(LogLevel level);
void LogWrite(LogLevel level, std::string_view message);

// Formats with fmt's positional placeholders; a bad format never throws, it logs the raw text.
std::string FormatMessage(fmt::string_view format, fmt::format_args args);

template <class... Args>
void LogInfo(fmt::string_view format, const Args&... args) {
    LogWrite(LogLevel::Info, FormatMessage(format, fmt::make_format_args(args...)));
}
template <class... Args>
void LogWarning(fmt::string_view format, const Args&... args) {
    LogWrite(LogLevel::Warning, FormatMessage(format, fmt::make_format_args(args...)));
}
template <class... Args>
void LogError(fmt::string_view format, const Args&... args) {
    LogWrite(LogLevel::Error, FormatMessage(format, fmt::make_format_args(args...)));
}

// Seconds with two decimals, the form every duration in the log takes ("0.25").
std::string FormatSeconds(double seconds);

// Collects log lines while alive (tests): restores the previous sink on destruction.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& Lines() const { return lines_; }
    bool Contains(std::string_view fragment) const;
    bool Contains(LogLevel level, std::string_view fragment) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
    LogSink previous_;
};

}  // namespace steplog
