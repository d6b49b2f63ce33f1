/*
 * Prints a line once and counts its repeats. Add first settles remembered lines whose second is
 * up, then tries the run in progress, then the apart list; a line that matches neither ends the
 * run and is printed. Time moves only with the `now` passed in, so a due count waits for the next
 * Add or flush.
 */
#include "engine/log/RepeatFolder.h"

namespace engine {

void RepeatFolder::AppendApartCount(const Apart& a, std::string_view tail, std::string& out) {
    std::string_view first(a.line);
    first.remove_prefix(a.prefix.size());
    first = first.substr(0, first.find('\n'));
    out.append(a.prefix).append("... ").append(std::to_string(a.count)).append(" more");
    out.append(tail).append(": ").append(first).push_back('\n');
}

void RepeatFolder::EndApartSeconds(std::string& out, double now) {
    // An error printed at 0.0 and counted twice before an Add at 1.0 gives "... 2 more" and a new
    // second from there. If that second holds no repeat, the entry goes and the next occurrence
    // prints in full.
    for (size_t i = 0; i < apart_.size();) {
        Apart& a = apart_[i];
        if (now - a.since < 1.0) {
            ++i;
        } else if (a.count == 0) {
            apart_.erase(apart_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            AppendApartCount(a, " in the last second", out);
            a.count = 0;
            a.since = now;  // a steady repeat goes on being counted
            ++i;
        }
    }
}

void RepeatFolder::Add(std::string_view prefix, std::string_view text, std::string& out, double now,
                       bool apart) {
    if (!apart_.empty()) {
        EndApartSeconds(out, now);
    }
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
    if (apart) {
        for (Apart& a : apart_) {
            // Size and both ends together prove equality without building the joined string.
            // Returning here leaves the current run open, so lines logged around this error still
            // fold.
            if (a.line.size() == prefix.size() + text.size() && a.line.starts_with(prefix) &&
                a.line.ends_with(text)) {
                ++a.count;
                return;
            }
        }
    }
    // Must run before prefix_ is replaced, as the count line carries the old one.
    Flush(out);
    out.append(prefix).append(text).push_back('\n');
    prefix_.assign(prefix);
    text_.assign(text);
    counted_since_ = now;
    any_ = true;
    if (apart) {
        if (apart_.size() == kApartLines) {
            apart_.erase(apart_.begin());
        }
        apart_.push_back({std::string(prefix), std::string(prefix).append(text), now, 0});
    }
}

void RepeatFolder::FlushAll(std::string& out) {
    Flush(out);
    for (const Apart& a : apart_) {
        if (a.count > 0) {
            AppendApartCount(a, "", out);
        }
    }
    apart_.clear();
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
