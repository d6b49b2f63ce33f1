#pragma once
// Folds runs of one repeated line in the printed log: the first line of a run is printed
// at once, its repeats are counted, and when the run ends (another line, or a flush) one
// line says how many there were, as syslog does. A run that goes on (an error in every
// frame) is counted aloud once a second: "... 60 more in the last second". Nothing is
// lost and the order is kept.
//
//   RepeatFolder folder;
//   std::string out;
//   folder.Add("[info] ", "tick", out, 0.0);   // out: "[info] tick\n"
//   folder.Add("[info] ", "tick", out, 0.5);   // nothing more
//   folder.Flush(out);                        // out += "[info] last line repeated 1 time\n"

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

class RepeatFolder {
public:
    // `prefix` is the line's level tag ("[info] "), `text` the rest, without a final
    // newline; `now` is in seconds on a steady clock. Appends to `out` what is to be
    // printed now.
    void Add(std::string_view prefix, std::string_view text, std::string& out, double now);
    // Ends the run: appends its count line, if it has repeats; the next line is printed.
    void Flush(std::string& out);

private:
    std::string prefix_;
    std::string text_;
    size_t repeats_ = 0;
    double counted_since_ = 0;  // when the repeats counted now began
    bool any_ = false;
};

}  // namespace engine
