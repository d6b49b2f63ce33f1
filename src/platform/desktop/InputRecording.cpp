/*
 * Turns a run's input into lines of text and back into events. The recorder installs a callback on
 * the engine's input, so each applied batch is written under the frame counter's value at that
 * moment; focus changes come in separately, and finishing adds the end line. The parser checks
 * such a text line by line and refuses frames that go backwards, because the replayer walks the
 * events once with a cursor and relies on their order. The form of a line is spelled out in both
 * the writer and the parser, so a change to it must be made on both sides.
 */
#include "platform/desktop/InputRecording.h"

#include <charconv>
#include <cstdio>
#include <sstream>

#include "engine/core/CharConv.h"
#include "engine/log/Log.h"

namespace desktop {
namespace {

constexpr const char* kHeader = "luagame-input 1";

// The number must use up the whole text: for "12x" the conversion stops at the x, short of the
// end, and the text is refused, as is an empty one.
template <class T>
bool Number(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = engine::FromChars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Shortest text that reads back as the same float.
std::string FloatText(float v) {
    char buffer[32];
    auto [ptr, ec] = engine::ToChars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, ec == std::errc() ? ptr : buffer);
}

const char* PhaseName(engine::PointerEvent::Phase phase) {
    switch (phase) {
        case engine::PointerEvent::Phase::Down:
            return "down";
        case engine::PointerEvent::Phase::Move:
            return "move";
        case engine::PointerEvent::Phase::Up:
            return "up";
    }
    // Reached only by a value outside the enumerators above.
    return "down";
}

// The inverse of PhaseName, so a new phase needs an entry in both. Any other word, or the empty
// one of a line cut short, gives nullopt.
std::optional<engine::PointerEvent::Phase> PhaseFromName(const std::string& name) {
    if (name == "down") {
        return engine::PointerEvent::Phase::Down;
    }
    if (name == "move") {
        return engine::PointerEvent::Phase::Move;
    }
    if (name == "up") {
        return engine::PointerEvent::Phase::Up;
    }
    return std::nullopt;
}

}  // namespace

std::optional<InputRecording> InputRecording::Parse(const std::string& text, std::string& error) {
    InputRecording recording;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool header = false, seed = false;
    int64_t lastFrame = 0;
    // Returns nullopt so that a caller can return its result directly; `number` is captured by
    // reference and so names the line being read.
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++number;
        // Blank lines are skipped after being counted, so the reported line numbers match the
        // file.
        if (line.empty()) {
            continue;
        }
        if (!header) {
            if (line != kHeader) {
                return fail("not an input recording (expected '" + std::string(kHeader) + "')");
            }
            header = true;
            continue;
        }
        if (recording.endFrame) {
            return fail("nothing may follow the end line");
        }
        std::istringstream words(line);
        std::string kind, frameText;
        words >> kind;
        // The seed line carries no frame number, so it is handled before the frame is read.
        if (kind == "seed") {
            std::string value;
            words >> value;
            if (!Number(value, recording.seed)) {
                return fail("bad seed '" + value + "'");
            }
            seed = true;
            continue;
        }
        words >> frameText;
        int64_t frame = 0;
        if (!Number(frameText, frame) || frame < 1) {
            return fail("bad frame number '" + frameText + "'");
        }
        // Equal frames are fine, since one frame can have several events; frame 40 after frame 52
        // is refused.
        if (frame < lastFrame) {
            return fail("frame " + frameText + " comes after frame " + std::to_string(lastFrame));
        }
        lastFrame = frame;
        if (kind == "end") {
            recording.endFrame = frame;
            continue;
        }
        RecordedEvent event;
        event.frame = frame;
        // Words the line lacks stay empty, so the checks below find both missing and surplus words
        // by emptiness: "key 40 a down" leaves c empty, and a pointer line must leave extra empty.
        std::string a, b, c, d, extra;
        words >> a >> b >> c >> d >> extra;
        if (kind == "key") {
            std::optional<engine::KeyCode> key = engine::KeyCodeFromName(a);
            if (!key || (b != "down" && b != "up") || !c.empty()) {
                return fail("a key line is 'key FRAME NAME down|up'");
            }
            event.key = {*key, b == "down"};
        } else if (kind == "focus") {
            if ((a != "lost" && a != "gained") || !b.empty()) {
                return fail("a focus line is 'focus FRAME lost|gained'");
            }
            // isKey starts out true, so the other kinds of event have to clear it.
            event.isKey = false;
            event.isFocus = true;
            event.focused = a == "gained";
        } else if (kind == "pointer") {
            std::optional<engine::PointerEvent::Phase> phase = PhaseFromName(b);
            event.isKey = false;
            if (!Number(a, event.pointer.pointerId) || !phase ||
                !Number(c, event.pointer.position.x) || !Number(d, event.pointer.position.y) ||
                !extra.empty()) {
                return fail("a pointer line is 'pointer FRAME ID down|move|up X Y'");
            }
            event.pointer.phase = *phase;
        } else {
            return fail("unknown line '" + kind + "'");
        }
        recording.events.push_back(event);
    }
    // Any other first line with text has already failed above, so no header here means that
    // nothing but blank lines was read.
    if (!header) {
        error = "empty file";
        return std::nullopt;
    }
    if (!seed) {
        error = "no seed line";
        return std::nullopt;
    }
    return recording;
}

std::optional<InputRecording> InputRecording::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return std::nullopt;
    }
    std::stringstream text;
    // An empty file inserts nothing, and Parse then reports it as an empty file.
    text << in.rdbuf();
    std::optional<InputRecording> recording = Parse(text.str(), error);
    if (!recording) {
        error = path + ": " + error;
    }
    return recording;
}

InputRecorder::InputRecorder(const std::string& path, uint32_t seed)
    : path_(path), out_(path, std::ios::binary | std::ios::trunc) {
    if (!out_) {
        engine::Log::Error("cannot write the input recording " + path);
        return;
    }
    out_ << kHeader << "\nseed " << seed << "\n";
    // Puts the header and seed in the file at once, even if the run later stops without finishing.
    out_.flush();
}

// Writes no end line: a recording dropped without Finish parses with endFrame absent.
InputRecorder::~InputRecorder() {
    Detach();
}

// The callback keeps this recorder and a reference to the counter, so both must outlive the hook;
// the counter is read at each call, not here.
void InputRecorder::Attach(engine::Input& input, const int64_t& frameCount) {
    input_ = &input;
    input.onApply = [this, &frameCount](const std::vector<engine::KeyEvent>& keys,
                                        const std::vector<engine::PointerEvent>& pointers) {
        Write(frameCount, keys, pointers);
    };
}

void InputRecorder::Detach() {
    if (input_) {
        input_->onApply = nullptr;
        input_ = nullptr;
    }
}

// Keys are written before pointers, as the two lists carry no order between them.
void InputRecorder::Write(int64_t frame, const std::vector<engine::KeyEvent>& keys,
                          const std::vector<engine::PointerEvent>& pointers) {
    if (!ok() || finished_) {
        return;
    }
    for (const engine::KeyEvent& k : keys) {
        out_ << "key " << frame << ' ' << engine::KeyCodeName(k.key) << ' '
             << (k.down ? "down" : "up") << '\n';
    }
    for (const engine::PointerEvent& p : pointers) {
        out_ << "pointer " << frame << ' ' << p.pointerId << ' ' << PhaseName(p.phase) << ' '
             << FloatText(p.position.x) << ' ' << FloatText(p.position.y) << '\n';
    }
}

void InputRecorder::WriteFocus(int64_t frame, bool focused) {
    if (ok() && !finished_) {
        out_ << "focus " << frame << ' ' << (focused ? "gained" : "lost") << '\n';
    }
}

// Unhooks first, so no event can follow the end line. A second call does nothing, and the flush
// comes before the check so that errors in buffered output show up in it.
void InputRecorder::Finish(int64_t endFrame) {
    Detach();
    if (!ok() || finished_) {
        return;
    }
    finished_ = true;
    out_ << "end " << endFrame << '\n';
    out_.flush();
    if (!out_) {
        engine::Log::Error("cannot write the input recording " + path_);
    }
}

void InputReplayer::QueueFor(int64_t frame, engine::Input& input,
                             const std::function<void(bool focused)>& onFocus) {
    const std::vector<RecordedEvent>& events = recording_.events;
    // With events at frames 40, 40 and 52, a call for frame 40 hands over two and stops; the
    // cursor never moves back. A focus event is used up even when nobody listens for it.
    while (next_ < events.size() && events[next_].frame <= frame) {
        const RecordedEvent& e = events[next_++];
        if (e.isFocus) {
            if (onFocus) {
                onFocus(e.focused);
            }
        } else if (e.isKey) {
            input.QueueKey(e.key.key, e.key.down);
        } else {
            input.QueuePointer(e.pointer);
        }
    }
}

}  // namespace desktop
