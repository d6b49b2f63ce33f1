/*
 * Turns key, pointer and focus events into text, one event to a line, and such text back into
 * queued input. On the way out, the input's onApply hook hands a frame's events to Write, which
 * formats them with EventLine and passes them to Put for the file. On the way in, Load reads the
 * file, Parse checks it line by line, and QueueFor hands the events on frame by frame. EventLine
 * and Parse must agree on the wording, so a change to one needs the matching change in the other.
 */
#include "app/InputRecording.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/CharConv.h"
#include "engine/log/Log.h"

namespace luagame {
namespace {

// Parse compares the first non-empty line with this text exactly, so changing it makes existing
// recordings unreadable.
constexpr const char* kHeader = "luagame-input 1";

template <class T>
bool Number(const std::string& text, T& out) {
    // The whole word has to be the number: for 12x the reading stops at the x, ptr differs from
    // end, and the word is refused instead of passing as 12.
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

// A word of the file in an error, cut short: a line of a megabyte makes no message.
std::string Quoted(const std::string& word) {
    constexpr size_t kMost = 40;
    return "'" + (word.size() > kMost ? word.substr(0, kMost) + "..." : word) + "'";
}

// Focus is tested before isKey because isKey starts out true in a RecordedEvent. The line feed is
// part of the text: Parse takes a last line without one as cut off.
std::string EventLine(const RecordedEvent& e) {
    const std::string frame = std::to_string(e.frame);
    if (e.isFocus) {
        return "focus " + frame + (e.focused ? " gained\n" : " lost\n");
    }
    if (e.isKey) {
        return "key " + frame + ' ' + engine::KeyCodeName(e.key.key) +
               (e.key.down ? " down\n" : " up\n");
    }
    const engine::PointerEvent& p = e.pointer;
    return "pointer " + frame + ' ' + std::to_string(p.pointerId) + ' ' +
           engine::PointerPhaseName(p.phase) + ' ' + FloatText(p.position.x) + ' ' +
           FloatText(p.position.y) + '\n';
}

std::string HeaderText(uint32_t seed, const std::string& content) {
    std::string text = std::string(kHeader) + "\nseed " + std::to_string(seed) + '\n';
    // An empty fingerprint gets no line at all, since Parse refuses a content line without a
    // value.
    if (!content.empty()) {
        text += "content " + content + '\n';
    }
    return text;
}

}  // namespace

int64_t InputRecording::LastFrame() const {
    if (endFrame) {
        return *endFrame;
    }
    return events.empty() ? 0 : events.back().frame;
}

std::string InputRecording::ToText() const {
    std::string text = HeaderText(seed, content);
    for (const RecordedEvent& e : events) {
        text += EventLine(e);
    }
    if (endFrame) {
        text += "end " + std::to_string(*endFrame) + '\n';
    }
    return text;
}

std::optional<InputRecording> InputRecording::Parse(const std::string& text, std::string& error) {
    InputRecording recording;
    // The recorder ends every line, so a last line without its line feed is a write the
    // run did not finish: what it says may be cut anywhere, and it is not read.
    std::string_view whole = text;
    if (!whole.empty() && whole.back() != '\n') {
        // With no line feed anywhere, find_last_of gives npos and npos + 1 wraps to 0, so nothing
        // is left to read and the missing header is reported after the loop.
        whole = whole.substr(0, whole.find_last_of('\n') + 1);
        recording.cutLine = true;
    }
    std::istringstream in{std::string(whole)};
    std::string line;
    int number = 0;
    bool header = false, seed = false;
    int64_t lastFrame = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        // Blank lines are counted before they are skipped, so the number in an error matches what
        // an editor shows.
        ++number;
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
        if (kind == "seed") {
            std::string value;
            words >> value;
            if (!Number(value, recording.seed)) {
                return fail("bad seed " + Quoted(value));
            }
            seed = true;
            continue;
        }
        if (kind == "content") {
            std::string value, extra;
            words >> value >> extra;
            if (value.empty() || !extra.empty()) {
                return fail("a content line is 'content FINGERPRINT'");
            }
            if (!recording.content.empty()) {
                return fail("a second content line");
            }
            recording.content = value;
            continue;
        }
        words >> frameText;
        int64_t frame = 0;
        if (!Number(frameText, frame) || frame < 1) {
            return fail("bad frame number " + Quoted(frameText));
        }
        // Equal frames pass, as one frame can hold several events. The end line goes through this
        // test too, so an end before the last event is refused. QueueFor depends on the order,
        // because it stops at the first event of a later frame.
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
        std::string a, b, c, d, extra;
        // A word the line lacks leaves its string empty, so one read serves all three kinds: a key
        // line must leave c empty, a focus line b, and a pointer line extra.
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
            event.isKey = false;
            event.isFocus = true;
            event.focused = a == "gained";
        } else if (kind == "pointer") {
            std::optional<engine::PointerEvent::Phase> phase = engine::PointerPhaseFromName(b);
            event.isKey = false;
            // A position the window could never report (not finite) is refused too.
            engine::Vector2& at = event.pointer.position;
            if (!Number(a, event.pointer.pointerId) || !phase || !Number(c, at.x) ||
                !Number(d, at.y) || !std::isfinite(at.x) || !std::isfinite(at.y) ||
                !extra.empty()) {
                return fail("a pointer line is 'pointer FRAME ID down|move|up X Y'");
            }
            event.pointer.phase = *phase;
        } else {
            return fail("unknown line " + Quoted(kind));
        }
        recording.events.push_back(event);
    }
    if (!header) {
        error = recording.cutLine ? "the file ends inside its first line" : "empty file";
        return std::nullopt;
    }
    // Checked only after the loop, so the seed line may stand anywhere between the header and the
    // end line.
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
    text << in.rdbuf();
    std::optional<InputRecording> recording = Parse(text.str(), error);
    if (!recording) {
        error = path + ": " + error;
    }
    return recording;
}

InputRecorder::InputRecorder(const std::string& path, uint32_t seed, const std::string& content)
    : path_(path), file_(std::fopen(path.c_str(), "wb")) {
    if (!file_) {
        Fail(std::strerror(errno));
        return;
    }
    Put(HeaderText(seed, content));
}

// Without Finish no end line is written, and LastFrame of such a recording falls back on its last
// event. The hook has to come off here because it holds a pointer to this recorder.
InputRecorder::~InputRecorder() {
    Detach();
}

void InputRecorder::Attach(engine::Input& input, const int64_t& frameCount) {
    input_ = &input;
    // The hook keeps a reference to frameCount, so the counter must live as long as the hook does,
    // and its value is read when the events are applied. The Input must still be alive when Detach
    // clears the hook.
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

void InputRecorder::Fail(const std::string& why) {
    if (failed_) {
        return;
    }
    failed_ = true;
    // Closing the file is what stops the recording, since Put returns false without one. Callers
    // turn errno into text before the call, so this close cannot change the reason that is logged.
    file_.reset();
    engine::Log::Error("cannot write the input recording " + path_ + ": " + why +
                       " (the recording stops here)");
}

bool InputRecorder::Put(const std::string& text) {
    if (!file_) {
        return false;
    }
    // fwrite may only fill a buffer, so a full disk can show up first in fflush; either one counts
    // as a failed write.
    if (std::fwrite(text.data(), 1, text.size(), file_.get()) != text.size() ||
        std::fflush(file_.get()) != 0) {
        Fail(std::strerror(errno));
        return false;
    }
    return true;
}

void InputRecorder::Write(int64_t frame, const std::vector<engine::KeyEvent>& keys,
                          const std::vector<engine::PointerEvent>& pointers) {
    if (finished_) {
        return;
    }
    // Flushed once per frame, so a kill loses at most the frame under way.
    std::string text;
    RecordedEvent e;
    e.frame = frame;
    for (const engine::KeyEvent& k : keys) {
        e.key = k;
        text += EventLine(e);
    }
    // The same RecordedEvent serves the whole frame, so isKey must be cleared here or EventLine
    // would print the last key again for each pointer event.
    e.isKey = false;
    for (const engine::PointerEvent& p : pointers) {
        e.pointer = p;
        text += EventLine(e);
    }
    Put(text);
}

void InputRecorder::WriteFocus(int64_t frame, bool focused) {
    // Focus changes come by direct call and not through the hook, so Detach alone would not keep
    // them from following the end line.
    if (finished_) {
        return;
    }
    RecordedEvent e;
    e.frame = frame;
    e.isKey = false;
    e.isFocus = true;
    e.focused = focused;
    Put(EventLine(e));
}

bool InputRecorder::Finish(int64_t endFrame) {
    Detach();
    // A second call writes no second end line, which Parse would refuse, and returns the standing
    // result.
    if (finished_) {
        return ok();
    }
    finished_ = true;
    // release() gives the file up before fclose, so the destructor does not close it a second
    // time.
    if (Put("end " + std::to_string(endFrame) + '\n')) {
        // Also what a file system that writes late reports.
        if (std::fclose(file_.release()) != 0) {
            Fail(std::strerror(errno));
        }
    }
    return ok();
}

void InputReplayer::QueueFor(int64_t frame, engine::Input& input,
                             const std::function<void(bool focused)>& onFocus) {
    const std::vector<RecordedEvent>& events = recording_.events;
    // next_ only moves forward, so no event is queued twice. With events at frames 1 and 3, a
    // first call for frame 3 handles both, while a call for 1 and then one for 2 leaves the second
    // event waiting.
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

}  // namespace luagame
