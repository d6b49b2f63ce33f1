#pragma once
// A run's input as a text file: the seed and the fingerprint of the content it ran on,
// then every key and pointer event with the frame in which the engine applied it, and
// every change of the window's focus with the frame before which it was reported, then
// the frame the run ended on.
//
//   luagame-input 1
//   seed 2749301
//   content 3f2a...e1
//   key 40 a down
//   pointer 52 0 down 270 960
//   focus 70 lost
//   end 600
//
// Replaying it headless with the fixed frame time, from the same starting state (fresh
// data folder and preferences, as the recorded run had), repeats the run exactly.
// Each frame's lines reach the file when the frame applies them, so a run killed at any
// moment leaves a recording that replays up to its last event (it has no end line).

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/Input.h"

namespace luagame {

struct RecordedEvent {
    int64_t frame = 0;
    bool isKey = true;
    bool isFocus = false;  // then `focused` is what it says, and key and pointer are unused
    bool focused = true;
    engine::KeyEvent key;
    engine::PointerEvent pointer;
};

struct InputRecording {
    uint32_t seed = 0;
    // What identifies the content the run was made on; empty in recordings from before
    // it was written down.
    std::string content;
    std::vector<RecordedEvent> events;  // in the order they were applied
    std::optional<int64_t> endFrame;    // absent when the recorded run did not end cleanly
    // The file ended inside a line (a write cut off by a kill); that line was dropped.
    bool cutLine = false;

    // The frame a replay runs to: the end line's, else the last event's (0 without any).
    int64_t LastFrame() const;
    // The file's text, line for line as the recorder writes it.
    std::string ToText() const;

    // Parses a recording; on a bad file, nullopt and `error` names the line.
    static std::optional<InputRecording> Parse(const std::string& text, std::string& error);
    static std::optional<InputRecording> Load(const std::string& path, std::string& error);
};

// Writes events down as the engine applies them, each frame's lines handed to the system
// before the next frame. The first failed write or close is logged as an error and ends
// the recording; ok() then stays false.
class InputRecorder {
public:
    // Opens `path` and writes the header with the seed and the content fingerprint (left
    // out when empty); ok() is false (logged) when it cannot.
    InputRecorder(const std::string& path, uint32_t seed, const std::string& content = "");
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    bool ok() const { return !failed_; }
    // Hooks into the input, so every queued event is written with `frameCount`'s value.
    void Attach(engine::Input& input, const int64_t& frameCount);
    void Detach();
    // The window's focus changed before `frame` (reported to the application at once).
    void WriteFocus(int64_t frame, bool focused);
    // Writes the end line and closes the file; the recording is complete after this.
    // False when it, or any write before it, failed.
    bool Finish(int64_t endFrame);

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    void Write(int64_t frame, const std::vector<engine::KeyEvent>& keys,
               const std::vector<engine::PointerEvent>& pointers);
    // Writes and flushes `text`; false (logged, the file closed) when that fails.
    bool Put(const std::string& text);
    void Fail(const std::string& why);

    std::string path_;
    std::unique_ptr<std::FILE, FileCloser> file_;
    engine::Input* input_ = nullptr;
    bool failed_ = false;
    bool finished_ = false;
};

// Feeds a recording back: before each frame, the events recorded for it.
class InputReplayer {
public:
    explicit InputReplayer(InputRecording recording) : recording_(std::move(recording)) {}
    const InputRecording& recording() const { return recording_; }
    // Queues every event recorded for `frame` (and any earlier one not yet queued);
    // `onFocus` hears the focus changes among them, in their place.
    void QueueFor(int64_t frame, engine::Input& input,
                  const std::function<void(bool focused)>& onFocus = nullptr);

private:
    InputRecording recording_;
    size_t next_ = 0;
};

}  // namespace luagame
