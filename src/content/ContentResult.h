#pragma once
// Outcomes of content operations. Content comes from the package, the disk and the
// network, so every step can fail; a failure carries a message fit for the log.

#include <string>
#include <utility>

#include "engine/core/Outcome.h"

namespace content {

class ContentStatus {
public:
    static ContentStatus Ok() { return ContentStatus(); }
    static ContentStatus Fail(std::string message) {
        ContentStatus s;
        s.error_ = message.empty() ? "unknown failure" : std::move(message);
        return s;
    }
    bool ok() const { return error_.empty(); }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_; }

private:
    std::string error_;
};

}  // namespace content
