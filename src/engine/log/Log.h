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

// The process-wide log. Writes go to stderr unless stderr output is switched off, each
// entry written whole at once (unbuffered, so a kill loses nothing already logged): one
// printed line per line of the entry, those after the first marked as its continuation
// (see Printed); a run of one repeated entry is printed once and counted, and so is an
// error repeated with other entries between (RepeatFolder.h).
// Every attached sink gets every entry.
class Log {
public:
    static void Write(LogLevel level, std::string_view text);
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    // Dropped: below the lowest level kept (Info).
    static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }

    // Prints the count lines of repeats not yet counted aloud (done at exit as well).
    static void Flush();
    static void SetStderrEnabled(bool enabled);

    static void Attach(LogSink* sink);
    static void Detach(LogSink* sink);

    // The entry as printed after its level tag `prefix` (without the final newline): each
    // line after the first starts with the tag and two spaces, so no text logged can pass
    // for an entry of its own; "\r\n" ends a line as "\n" does, a trailing line end is
    // dropped, and a lone "\r" and NUL become the two characters \r and \0.
    static std::string Printed(std::string_view prefix, std::string_view text);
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
