#pragma once
// A run's input as a text file: the seed, then every key and pointer event with the
// frame in which the engine applied it, and every change of the window's focus with the
// frame before which it was reported, then the frame the run ended on.
//
//   luagame-input 1
//   seed 2749301
//   key 40 a down
//   pointer 52 0 down 270 960
//   focus 70 lost
//   end 600
//
// Replaying it headless with the fixed frame time, from the same starting state (fresh
// data folder and preferences, as the recorded run had), repeats the run exactly.

#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/Input.h"

namespace desktop {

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
    std::vector<RecordedEvent> events;  // in the order they were applied
    std::optional<int64_t> endFrame;    // absent when the recorded run did not end cleanly

    // Parses a recording; on a bad file, nullopt and `error` names the line.
    static std::optional<InputRecording> Parse(const std::string& text, std::string& error);
    static std::optional<InputRecording> Load(const std::string& path, std::string& error);
};

// Writes events down as the engine applies them.
class InputRecorder {
public:
    // Opens `path` and writes the header; ok() is false (logged) when it cannot.
    InputRecorder(const std::string& path, uint32_t seed);
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    bool ok() const { return out_.good(); }
    // Hooks into the input, so every queued event is written with `frameCount`'s value.
    void Attach(engine::Input& input, const int64_t& frameCount);
    void Detach();
    // The window's focus changed before `frame` (reported to the application at once).
    void WriteFocus(int64_t frame, bool focused);
    // Writes the end line; the recording is complete after this.
    void Finish(int64_t endFrame);

private:
    void Write(int64_t frame, const std::vector<engine::KeyEvent>& keys,
               const std::vector<engine::PointerEvent>& pointers);

    std::string path_;
    std::ofstream out_;
    engine::Input* input_ = nullptr;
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

}  // namespace desktop
