#pragma once
// Whole lines from a file descriptor (standard input) without ever blocking: what has
// arrived is read when asked, a partial last line waits for its end. The descriptor's
// own flags are not changed (a terminal shared with the shell stays blocking).

#include <string>
#include <vector>

namespace desktop {

class StdinLines {
public:
    explicit StdinLines(int fd = 0) : fd_(fd) {}

    // The lines complete so far, without their line ends.
    std::vector<std::string> Read();
    // The input ended (or failed); a last unfinished line was handed out by Read.
    bool ended() const { return ended_; }

private:
    int fd_;
    bool ended_ = false;
    std::string partial_;
};

}  // namespace desktop
