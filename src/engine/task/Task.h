#pragma once
// Resumable tasks: C++20 coroutines that wait for the next frame, a number of seconds
// of scaled time, the end of the frame, or the completion of a request. A task is owned
// by a component and run by the scene's TaskScheduler; stopping it destroys the
// coroutine frame, so a task stopped while suspended never resumes.
//
//   engine::Task Blink(Component& c) {
//       co_await engine::NextFrame{};
//       co_await engine::WaitSeconds{0.5f};
//       co_await OtherTask();          // runs the child to completion first
//   }

#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace engine {

class TaskScheduler;

// What a suspended task waits for; the scheduler keeps a list of each kind.
struct TaskWait {
    enum class Kind { None, NextFrame, Seconds, EndOfFrame, Condition };
};

// Shared between a task's frames (parent and children): where the scheduler keeps what
// the innermost one waits on. Owned by the scheduler, which outlives the frames.
struct TaskRunState {
    TaskScheduler* scheduler = nullptr;
    void* entry = nullptr;  // the scheduler's record of the task
};

class Task {
public:
    struct promise_type {
        TaskRunState* run = nullptr;
        std::coroutine_handle<> continuation;  // the parent awaiting this task, if any
        std::exception_ptr error;

        Task get_return_object() {
            return Task(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept {
            struct Final {
                bool await_ready() noexcept { return false; }
                std::coroutine_handle<> await_suspend(
                    std::coroutine_handle<promise_type> h) noexcept {
                    if (auto next = h.promise().continuation) {
                        return next;
                    }
                    return std::noop_coroutine();
                }
                void await_resume() noexcept {}
            };
            return Final{};
        }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : handle_(h) {}
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Task() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    bool Done() const { return !handle_ || handle_.done(); }
    Handle RawHandle() const { return handle_; }

    // Awaiting a task runs it as a child: the parent resumes when the child finishes.
    bool await_ready() const noexcept { return Done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
        handle_.promise().run = parent.promise().run;
        handle_.promise().continuation = parent;
        return handle_;
    }
    void await_resume() {
        if (handle_ && handle_.promise().error) {
            std::rethrow_exception(handle_.promise().error);
        }
    }

private:
    void Reset() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }
    Handle handle_;
};

namespace detail {
// Records what the running task `h` (its innermost frame) now waits for: a kind, with
// the scaled time for Seconds, or a condition's test.
void SetWait(Task::Handle h, TaskWait::Kind kind, double until = 0);
void SetCondition(Task::Handle h, std::function<bool()> ready);
}  // namespace detail

// Resumes on the next frame's task phase.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const { detail::SetWait(h, TaskWait::Kind::NextFrame); }
    void await_resume() const noexcept {}
};

// Resumes once this many seconds of scaled time have passed.
struct WaitSeconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes at the end of this frame, after rendering.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const { detail::SetWait(h, TaskWait::Kind::EndOfFrame); }
    void await_resume() const noexcept {}
};

// Resumes in the task phase of the first frame in which `ready` answers true.
struct WaitUntil {
    std::function<bool()> ready;
    bool await_ready() const { return ready(); }
    void await_suspend(Task::Handle h) const { detail::SetCondition(h, ready); }
    void await_resume() const noexcept {}
};

// A result that arrives later (a web request, a file read). The producer keeps a copy
// and calls Complete; a task awaits it and gets the value.
template <class T>
class Request {
public:
    Request() : state_(std::make_shared<State>()) {}

    void Complete(T value) { state_->value = std::move(value); }
    bool IsDone() const { return state_->value.has_value(); }
    const T& Value() const { return *state_->value; }

    bool await_ready() const noexcept { return IsDone(); }
    void await_suspend(Task::Handle h) const {
        auto state = state_;
        detail::SetCondition(h, [state] { return state->value.has_value(); });
    }
    T await_resume() const { return *state_->value; }

private:
    struct State {
        std::optional<T> value;
    };
    std::shared_ptr<State> state_;
};

}  // namespace engine
