#pragma once
// Outcomes of content operations. Content comes from the package, the disk and the
// network, so every step can fail; a failure carries a message fit for the log.

#include <optional>
#include <string>
#include <utility>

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

template <typename T>
class ContentResult {
public:
    static ContentResult Ok(T value) {
        ContentResult r;
        r.value_ = std::move(value);
        return r;
    }
    static ContentResult Fail(std::string message) {
        ContentResult r;
        r.error_ = message.empty() ? "unknown failure" : std::move(message);
        return r;
    }
    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    T& value() { return *value_; }
    const T& value() const { return *value_; }
    const std::string& error() const { return error_; }

private:
    std::optional<T> value_;
    std::string error_;
};

}  // namespace content
