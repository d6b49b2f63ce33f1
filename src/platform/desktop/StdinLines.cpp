/*
 * Collects the input already waiting on a descriptor without blocking and returns it as complete
 * lines, keeping an unfinished tail in partial_ for a later call.
 */
#include "platform/desktop/StdinLines.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace desktop {

std::vector<std::string> StdinLines::Read() {
    std::vector<std::string> lines;
    // A bound per call, so a flood of input still lets the frame go on.
    for (int reads = 0; !ended_ && reads < 64; ++reads) {
        pollfd p{fd_, POLLIN, 0};
        // A zero timeout returns at once, so the frame never waits here for input.
        const int ready = ::poll(&p, 1, 0);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            break;
        }
        char buffer[4096];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        // Zero bytes is end of input; other read errors end it too.
        if (n <= 0) {
            ended_ = true;
            break;
        }
        partial_.append(buffer, static_cast<size_t>(n));
    }
    size_t start = 0;
    for (size_t end; (end = partial_.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = partial_.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
    }
    // From "ab\ncd", "ab" went out and start is 3, so "cd" stays.
    partial_.erase(0, start);
    // No newline can follow now, so the tail goes out as the last line.
    if (ended_ && !partial_.empty()) {
        lines.push_back(std::move(partial_));
        partial_.clear();
    }
    return lines;
}

}  // namespace desktop
