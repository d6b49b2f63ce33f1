#include "engine/log/RepeatFolder.h"

namespace engine {

void RepeatFolder::Add(std::string_view prefix, std::string_view text, std::string& out,
                       double now) {
    if (any_ && prefix == prefix_ && text == text_) {
        ++repeats_;
        if (now - counted_since_ >= 1.0) {
            out.append(prefix_).append("... ").append(std::to_string(repeats_));
            out.append(" more in the last second\n");
            repeats_ = 0;
            counted_since_ = now;
        }
        return;
    }
    Flush(out);
    out.append(prefix).append(text).push_back('\n');
    prefix_.assign(prefix);
    text_.assign(text);
    counted_since_ = now;
    any_ = true;
}

void RepeatFolder::Flush(std::string& out) {
    any_ = false;  // the next line starts afresh, whatever it is
    if (repeats_ == 0) {
        return;
    }
    out.append(prefix_).append("last line repeated ").append(std::to_string(repeats_));
    out.append(repeats_ == 1 ? " time\n" : " times\n");
    repeats_ = 0;
}

}  // namespace engine
