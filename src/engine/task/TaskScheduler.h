#pragma once
// Runs the resumable tasks of every component. Tasks live side by side in a pool of
// fixed chunks (no heap node per task, and their addresses never move), each owner's
// tasks in a list of their own, and each wait in a list of its kind: a frame touches
// the tasks waiting for the next frame or a condition, and of the timed waits only the
// ones now due (a heap by deadline). Due tasks resume in the order they were started.
// A frame allocates nothing once the lists have grown to their size.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/task/Task.h"

namespace engine {

// Low 32 bits: a slot of the scheduler's pool; high 32 bits: that slot's use count.
// 0 is never an id, and a stale id finds nothing.
using TaskId = uint64_t;

class TaskScheduler {
public:
    TaskScheduler();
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
    friend void detail::SetWait(Task::Handle h, TaskWait::Kind kind, double until);
    friend void detail::SetCondition(Task::Handle h, std::function<bool()> ready);

    static constexpr uint32_t kNone = 0;  // no slot: slot 0 is never handed out

    struct Entry {
        TaskRunState run;  // the task's frames point here
        Task task;
        std::coroutine_handle<> leaf;  // the innermost frame, resumed when the wait is over
        std::function<bool()> ready;   // a Condition wait's test
        ObjectId owner = kNoObject;
        uint64_t order = 0;       // start order: due tasks resume in it
        uint32_t generation = 1;  // the slot's use count, the high half of its ids
        uint32_t ticket = 0;      // changes with every wait and stop: older waiters are stale
        uint32_t slot = kNone;
        uint32_t ownerPrev = kNone;  // the same owner's tasks
        uint32_t ownerNext = kNone;
        TaskWait::Kind kind = TaskWait::Kind::None;
        bool live = false;
        bool running = false;  // a running frame cannot be destroyed: stop it afterwards
        bool stopped = false;
    };
    // An entry in a wait list; stale once the entry's ticket has moved on (entries never
    // move, and a slot's ticket keeps counting when it is reused).
    struct Waiter {
        uint64_t order;
        Entry* entry;
        uint32_t ticket;
        bool Valid() const { return entry->ticket == ticket; }
    };
    struct Timer {
        double until;
        Waiter waiter;
    };
    // Tasks in start order, kept that way as waits are added in any order: a wait that
    // would break the order goes aside and is merged in before the next pass.
    struct OrderedWaits {
        std::vector<Waiter> list;
        std::vector<Waiter> late;
        void Add(const Waiter& w) {
            if (list.empty() || list.back().order <= w.order) {
                list.push_back(w);
            } else {
                late.push_back(w);
            }
        }
        // Folds `late` in; `scratch` is the merge's buffer, kept for reuse.
        void Settle(std::vector<Waiter>& scratch);
    };

    Entry& At(uint32_t slot) const { return chunks_[slot >> kChunkBits][slot & kChunkMask]; }
    Entry* Find(TaskId id) const;
    static Entry& Running(Task::Handle h);
    void SetWait(Entry& e, std::coroutine_handle<> leaf, TaskWait::Kind kind, double until);
    // Resumes one entry; returns false when it finished, failed or was stopped.
    bool Resume(Entry& entry);
    // Resumes each still valid waiter of `pass` in turn (they are in start order); in the
    // frame's pass a condition not yet true goes back to wait.
    void RunPass(std::vector<Waiter>& pass, bool frame);
    // Takes the entry out of every list and frees its slot; returns the task (and the
    // test), which the caller destroys afterwards, in case their destructors stop other
    // tasks.
    Task Unlink(Entry& entry);

    static constexpr uint32_t kChunkBits = 8;
    static constexpr uint32_t kChunkMask = (1u << kChunkBits) - 1;
    std::vector<std::unique_ptr<Entry[]>> chunks_;
    uint32_t slots_used_ = 1;  // slots handed out so far (slot 0 never is)
    std::vector<uint32_t> free_slots_;
    std::vector<uint32_t> owner_heads_;  // by the owner's object-table slot
    size_t count_ = 0;
    uint64_t next_order_ = 0;

    OrderedWaits polled_;        // next frame and conditions, checked every task phase
    OrderedWaits end_of_frame_;  // resumed after rendering
    std::vector<Timer> timers_;  // Seconds waits: a min-heap by deadline (then start order)
    size_t stale_timers_ = 0;    // timers of tasks that have resumed or gone
    // The waiters of a pass under way and the timers due in it, one set per depth (a
    // hook or task may run a nested frame); kept, so a pass allocates nothing.
    struct PassBuffers {
        std::vector<Waiter> pass;
        std::vector<Waiter> due;
    };
    PassBuffers& Buffers();
    std::vector<std::unique_ptr<PassBuffers>> pass_buffers_;
    std::vector<Waiter> scratch_;  // merge buffer
    size_t passes_ = 0;            // passes under way
    std::vector<Task> stopping_;   // StopAll's tasks, destroyed after unlinking
    double now_ = 0;
};

}  // namespace engine
