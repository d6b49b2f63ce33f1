#pragma once
// A value or the text of what went wrong. Used where a failure must reach the caller
// (a script error, a logged message) without exceptions.

#include <string>
#include <utility>

namespace engine {

template <typename T>
struct Result {
    T value{};
    std::string error;  // empty when the operation succeeded

    bool ok() const { return error.empty(); }

    static Result Success(T v) { return Result{std::move(v), {}}; }
    static Result Failure(std::string message) { return Result{T{}, std::move(message)}; }
};

}  // namespace engine
