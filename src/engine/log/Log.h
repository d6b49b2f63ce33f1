#pragma once
// The engine log: one line per entry, UTF-8 kept, written to every attached sink.
// Sinks are attached for a scope (RAII), so tests can read what was logged.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

const char* LogLevelName(LogLevel level);

struct LogEntry {
    LogLevel level;
    std::string text;  // as given; embedded newlines are folded only when printed
};

// Writes entries. Called with the log's lock held, from any thread.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(const LogEntry& entry) = 0;
};

// The process-wide log. Writes go to stderr (one line each, newlines folded to "\n",
// and a run of one repeated line printed once with a count line after it; RepeatFolder.h)
// unless stderr output is switched off, and to every attached sink (every entry).
class Log {
public:
    static void Write(LogLevel level, std::string_view text);
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    // Dropped: below the lowest level kept (Info).
    static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }

    // Prints the count line of a run of repeats still open (done at exit as well).
    static void Flush();
    static void SetStderrEnabled(bool enabled);

    static void Attach(LogSink* sink);
    static void Detach(LogSink* sink);

    // The text as one printable line: "\n", "\r" and NUL become the two characters \n,
    // \r and \0.
    static std::string OneLine(std::string_view text);
};

// A sink that keeps every entry while it lives; what tests read.
class CapturedLog : public LogSink {
public:
    CapturedLog();
    ~CapturedLog() override;
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    void Write(const LogEntry& entry) override;

    std::vector<LogEntry> Entries() const;
    // True when some entry at `level` (any level when omitted) contains `fragment`.
    bool Contains(std::string_view fragment) const;
    bool Contains(LogLevel level, std::string_view fragment) const;
    size_t Count(std::string_view fragment) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<LogEntry> entries_;
};

}  // namespace engine
