/*
 * Sends log entries to stderr and to the attached sinks. Log::Write drops entries below Info,
 * passes the text through Printed and RepeatFolder for stderr, then hands the text as given to the
 * sinks in the order they were attached. One process-wide LogState holds the sinks, the folder and
 * the print buffer, which its mutex guards. CapturedLog is a sink that attaches itself for its
 * lifetime and keeps entries under a mutex of its own.
 */
#include "engine/log/Log.h"

#include "engine/log/RepeatFolder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<LogSink*> sinks;
    std::atomic<bool> to_stderr{true};
    RepeatFolder folder;  // the printed lines
    std::string printed;  // kept, so a line printed allocates nothing once it has grown

    // At exit: a run of repeats still open gets its count line.
    ~LogState() { FlushLocked(); }
    // Log::Flush calls this with mutex held; the destructor goes without it.
    void FlushLocked() {
        printed.clear();
        folder.FlushAll(printed);
        std::fwrite(printed.data(), 1, printed.size(), stderr);
    }
};

// Built on first use, so logging works even from static initializers elsewhere.
LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

std::string Log::Printed(std::string_view prefix, std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    std::string lines;
    lines.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            // Skips the \n of a \r\n pair, so the pair makes one line break. With prefix "[info]
            // ", the text "a\r\nb\n" becomes the line "a" and the line "[info]   b".
            i += c == '\r' ? 1 : 0;
            lines += '\n';
            lines += prefix;
            lines += "  ";
        } else if (c == '\r') {
            lines += "\\r";
        } else if (c == '\0') {
            lines += "\\0";  // from a script's string: raw, it cuts the line for most readers
        } else {
            lines += c;
        }
    }
    return lines;
}

void Log::Write(LogLevel level, std::string_view text) {
    LogState& state = State();
    // Relies on LogLevel being declared from least to most severe.
    if (level < LogLevel::Info) {
        return;
    }
    std::lock_guard lock(state.mutex);
    if (state.to_stderr.load()) {
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "[%s] ", LogLevelName(level));
        state.printed.clear();
        // A steady clock, so a change of the system time cannot make now run backwards.
        const double now =
            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        state.folder.Add(prefix, Printed(prefix, text), state.printed, now,
                         level == LogLevel::Error);
        std::fwrite(state.printed.data(), 1, state.printed.size(), stderr);
    }
    if (state.sinks.empty()) {
        return;  // nobody to hand an entry to: none is built, nothing allocated
    }
    const LogEntry entry{level, std::string(text)};
    // The lock is still held and is not recursive, so a sink must not log, attach or detach from
    // its Write. In return, once Detach has returned, no other thread is still inside that sink.
    for (LogSink* sink : state.sinks) {
        sink->Write(entry);
    }
}

void Log::Flush() {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.FlushLocked();
    std::fflush(stderr);
}

void Log::SetStderrEnabled(bool enabled) {
    State().to_stderr = enabled;
}

void Log::Attach(LogSink* sink) {
    std::lock_guard lock(State().mutex);
    State().sinks.push_back(sink);
}

void Log::Detach(LogSink* sink) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    // Removes every occurrence, so a sink attached twice is gone after one call, and one not
    // attached is ignored.
    state.sinks.erase(std::remove(state.sinks.begin(), state.sinks.end(), sink), state.sinks.end());
}

CapturedLog::CapturedLog() {
    Log::Attach(this);
}

CapturedLog::~CapturedLog() {
    // Detached while the members still exist, so no thread can write into a destroyed entries_.
    Log::Detach(this);
}

void CapturedLog::Write(const LogEntry& entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(entry);
}

// Returns a copy, so the caller can walk it while other threads keep logging.
std::vector<LogEntry> CapturedLog::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

bool CapturedLog::Contains(std::string_view fragment) const {
    return Count(fragment) > 0;
}

bool CapturedLog::Contains(LogLevel level, std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
        return e.level == level && e.text.find(fragment) != std::string::npos;
    });
}

// Counts entries, not occurrences: an entry "aa" counts once for "a". An empty fragment matches
// every entry.
size_t CapturedLog::Count(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    return std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
        return e.text.find(fragment) != std::string::npos;
    });
}

void CapturedLog::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

}  // namespace engine
