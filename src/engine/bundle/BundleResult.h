#pragma once
// The outcome of a bundle operation: a value, or an error message that says what failed
// and where. Bundles come from disk or the network, so failure is an ordinary result.

#include <optional>
#include <string>
#include <utility>

namespace engine {

template <typename T>
class BundleResult {
public:
    static BundleResult Ok(T value) {
        BundleResult r;
        r.value_ = std::move(value);
        return r;
    }
    static BundleResult Fail(std::string message) {
        BundleResult r;
        r.error_ = std::move(message);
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
    BundleResult() = default;
    std::optional<T> value_;
    std::string error_;
};

}  // namespace engine
