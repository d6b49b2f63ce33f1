#pragma once
// Runs the resumable tasks of every component. Tasks are kept in start order and, per
// owner, in a list of their own, so that starting, stopping one task or all of an
// owner's tasks (destroyed or deactivated owner) costs no search of the whole table,
// and a frame's pass over the waiting tasks allocates nothing.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/task/Task.h"

namespace engine {

// Low 32 bits: a slot of the scheduler's id table; high 32 bits: that slot's use count.
// 0 is never an id, and a stale id finds nothing.
using TaskId = uint64_t;

class TaskScheduler {
public:
    TaskScheduler() = default;
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    // Runs the task at once up to its first wait, as a started task does.
    // Returns 0 when the task finished in that first run.
    TaskId Start(ObjectId owner, Task task);
    void Stop(TaskId id);
    void StopAll(ObjectId owner);

    // The task phase: resumes tasks waiting for the next frame, for time now passed,
    // or for a condition now true. `now` is the scaled time of this frame.
    void ResumeFrame(double now);
    // After rendering: resumes tasks waiting for the end of the frame.
    void ResumeEndOfFrame();

    double Now() const { return now_; }
    size_t Count() const { return count_; }
    size_t CountOf(ObjectId owner) const;

private:
    friend void detail::SetWait(Task::Handle h, TaskWait wait);

    struct Entry {
        TaskId id;
        ObjectId owner;
        TaskRunState run;  // before the task: its frames point here
        Task task;
        std::coroutine_handle<> leaf;  // the innermost frame, resumed when the wait is over
        std::function<bool()> ready;   // a Condition wait's test
        bool running = false;          // a running frame cannot be destroyed: stop it afterwards
        bool stopped = false;
        Entry* ownerPrev = nullptr;  // the same owner's tasks
        Entry* ownerNext = nullptr;
    };
    // What each task waits for, in start order and side by side, so a frame's pass reads
    // one small contiguous table and touches only the tasks that are due.
    struct Slot {
        TaskWait::Kind kind = TaskWait::Kind::None;
        double until = 0;
        Entry* entry = nullptr;  // null: a task that has gone
    };

    // Resumes one entry; returns false when it finished, failed or was stopped.
    bool Resume(Entry& entry);
    void Resume(TaskWait::Kind kind);
    // Takes the entry out of every list. The caller destroys it afterwards, outside the
    // lists, in case the task's destructors stop other tasks.
    std::unique_ptr<Entry> Unlink(Entry& entry);
    void Compact();

    struct IdSlot {
        std::unique_ptr<Entry> entry;
        uint32_t generation = 1;
    };
    Entry* Find(TaskId id) const;

    // Tables indexed by slot numbers, not hash maps: a lookup is one array access, which
    // keeps stopping tasks as cheap among 10,000 objects as among 1,000.
    std::vector<IdSlot> ids_ = std::vector<IdSlot>(1);  // slot 0 is never handed out
    std::vector<uint32_t> free_ids_;
    std::vector<Entry*> owner_heads_;  // by the owner's object-table slot
    size_t count_ = 0;
    std::vector<Slot> slots_;
    size_t holes_ = 0;
    int passes_ = 0;                                // passes under way: no compaction inside one
    std::vector<std::unique_ptr<Entry>> stopping_;  // StopAll's entries, kept for reuse
    double now_ = 0;
};

}  // namespace engine
