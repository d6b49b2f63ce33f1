// Recordings as --replay reads them. An accepted one is in order (frames from 1, never
// going back, the end not before the last event) and reads back the same from the text
// the recorder would write; a refused one says where and why, in a short message.
#include "FuzzSupport.h"
#include "app/InputRecording.h"

namespace {

bool Same(const luagame::InputRecording& a, const luagame::InputRecording& b) {
    return a.seed == b.seed && a.content == b.content && a.endFrame == b.endFrame &&
           a.events.size() == b.events.size() && a.ToText() == b.ToText();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(fuzz::Text(data, size));
    std::string error;
    const std::optional<luagame::InputRecording> recording =
        luagame::InputRecording::Parse(text, error);
    if (!recording) {
        if (error.empty() || error.size() > 200) {
            __builtin_trap();
        }
        return 0;
    }
    int64_t last = 1;
    for (const luagame::RecordedEvent& e : recording->events) {
        if (e.frame < last) {
            __builtin_trap();
        }
        last = e.frame;
    }
    if (recording->endFrame && (*recording->endFrame < 1 || *recording->endFrame < last)) {
        __builtin_trap();
    }
    std::string again;
    const std::optional<luagame::InputRecording> reread =
        luagame::InputRecording::Parse(recording->ToText(), again);
    if (!reread || !Same(*recording, *reread) || reread->cutLine) {
        __builtin_trap();
    }
    return 0;
}
