#pragma once
// The outcome of an operation on outside data (bundles, content files, the network): a
// value, or an error message that says what failed and where. Failure there is an
// ordinary result, not an exception.

#include <optional>
#include <string>
#include <utility>

namespace engine {

template <typename T>
class Outcome {
public:
    static Outcome Ok(T value) {
        Outcome r;
        r.value_ = std::move(value);
        return r;
    }
    static Outcome Fail(std::string message) {
        Outcome r;
        r.error_ = message.empty() ? "unknown failure" : std::move(message);
        return r;
    }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    // Only valid when ok().
    T& value() { return *value_; }
    const T& value() const { return *value_; }
    // Empty when ok().
    const std::string& error() const { return error_; }

private:
    Outcome() = default;
    std::optional<T> value_;
    std::string error_;
};

}  // namespace engine
