#include "engine/task/TaskScheduler.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Prefetch.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

constexpr size_t kAhead = 8;  // steps a pass loads ahead

uint32_t IndexOf(uint64_t id) {
    return static_cast<uint32_t>(id & 0xffffffffu);
}

}  // namespace

TaskScheduler::Entry& TaskScheduler::Running(Task::Handle h) {
    return *static_cast<Entry*>(h.promise().run->entry);
}

void detail::SetWait(Task::Handle h, TaskWait::Kind kind, double until) {
    TaskScheduler::Entry& e = TaskScheduler::Running(h);
    e.run.scheduler->SetWait(e, h, kind, until);
}

void detail::SetCondition(Task::Handle h, std::function<bool()> ready) {
    TaskScheduler::Entry& e = TaskScheduler::Running(h);
    e.ready = std::move(ready);
    e.run.scheduler->SetWait(e, h, TaskWait::Kind::Condition, 0);
}

void WaitSeconds::await_suspend(Task::Handle h) const {
    TaskScheduler* scheduler = h.promise().run->scheduler;
    detail::SetWait(h, TaskWait::Kind::Seconds, scheduler->Now() + seconds);
}

void TaskScheduler::OrderedWaits::Settle(std::vector<Waiter>& scratch) {
    if (late.empty()) {
        return;
    }
    auto byOrder = [](const Waiter& a, const Waiter& b) { return a.order < b.order; };
    // Waits from one pass come in start order already (end of frame to next frame, each
    // frame): then the fold is linear.
    if (!std::is_sorted(late.begin(), late.end(), byOrder)) {
        std::sort(late.begin(), late.end(), byOrder);
    }
    scratch.clear();
    std::merge(list.begin(), list.end(), late.begin(), late.end(), std::back_inserter(scratch),
               byOrder);
    list.swap(scratch);
    late.clear();
}

TaskScheduler::TaskScheduler() = default;

TaskScheduler::~TaskScheduler() {
    for (uint32_t slot = 1; slot < slots_used_; ++slot) {
        Entry& e = At(slot);
        if (e.live) {
            Task gone = Unlink(e);
        }
    }
}

TaskScheduler::Entry* TaskScheduler::Find(TaskId id) const {
    const uint32_t slot = IndexOf(id);
    if (slot == kNone || slot >= slots_used_) {
        return nullptr;
    }
    Entry& e = At(slot);
    return e.live && e.generation == static_cast<uint32_t>(id >> 32) ? &e : nullptr;
}

TaskId TaskScheduler::Start(ObjectId owner, Task task) {
    if (!task.Valid()) {
        return 0;
    }
    uint32_t slot;
    if (!free_slots_.empty()) {
        slot = free_slots_.back();
        free_slots_.pop_back();
    } else {
        slot = slots_used_++;
        if ((slot >> kChunkBits) >= chunks_.size()) {
            chunks_.push_back(std::make_unique<Entry[]>(size_t{1} << kChunkBits));
            // Lists that can hold every task grow with the pool, not in a frame's pass or
            // a destroy, where growing copies them while the rest is out of cache.
            const size_t capacity = chunks_.size() << kChunkBits;
            free_slots_.reserve(capacity);
            polled_.list.reserve(capacity);
            if (passes_ == 0) {
                Buffers().pass.reserve(capacity);
            }
        }
    }
    Entry& e = At(slot);
    e.run = TaskRunState{this, &e};
    e.slot = slot;
    e.task = std::move(task);
    e.task.RawHandle().promise().run = &e.run;
    e.leaf = e.task.RawHandle();
    e.owner = owner;
    e.order = next_order_++;
    e.kind = TaskWait::Kind::None;
    e.live = true;
    e.running = false;
    e.stopped = false;
    ++count_;
    // In front of the owner's list: the order of an owner's tasks does not matter.
    const uint32_t ownerIndex = IndexOf(owner);
    if (ownerIndex >= owner_heads_.size()) {
        owner_heads_.resize(ownerIndex + 1, kNone);
    }
    uint32_t& head = owner_heads_[ownerIndex];
    e.ownerPrev = kNone;
    e.ownerNext = head;
    if (head != kNone) {
        At(head).ownerPrev = slot;
    }
    head = slot;
    const TaskId id = (static_cast<TaskId>(e.generation) << 32) | slot;
    if (!Resume(e)) {
        Task gone = Unlink(e);
        return 0;
    }
    return id;
}

void TaskScheduler::SetWait(Entry& e, std::coroutine_handle<> leaf, TaskWait::Kind kind,
                            double until) {
    ++e.ticket;
    e.kind = kind;
    e.leaf = leaf;
    const Waiter w{e.order, &e, e.ticket};
    switch (kind) {
        case TaskWait::Kind::NextFrame:
        case TaskWait::Kind::Condition:
            polled_.Add(w);
            break;
        case TaskWait::Kind::EndOfFrame:
            end_of_frame_.Add(w);
            break;
        case TaskWait::Kind::Seconds:
            // A NaN deadline would break the heap's order and stall every timed wait.
            if (std::isnan(until)) {
                Log::Error("task: a wait of NaN seconds; it ends at the next frame");
                until = now_;
            }
            timers_.push_back(Timer{until, w});
            std::push_heap(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) {
                return a.until > b.until || (a.until == b.until && a.waiter.order > b.waiter.order);
            });
            break;
        case TaskWait::Kind::None:
            break;
    }
}

Task TaskScheduler::Unlink(Entry& e) {
    if (e.kind == TaskWait::Kind::Seconds) {
        ++stale_timers_;
    }
    ++e.ticket;  // whatever list still names it now names a stale waiter
    e.kind = TaskWait::Kind::None;
    e.live = false;
    // Goes when this returns, after the lists are right again.
    std::function<bool()> test = std::move(e.ready);
    e.ready = nullptr;
    const uint32_t slot = e.slot;
    if (e.ownerPrev != kNone) {
        At(e.ownerPrev).ownerNext = e.ownerNext;
    } else {
        owner_heads_[IndexOf(e.owner)] = e.ownerNext;
    }
    if (e.ownerNext != kNone) {
        At(e.ownerNext).ownerPrev = e.ownerPrev;
    }
    e.ownerPrev = e.ownerNext = kNone;
    ++e.generation;
    free_slots_.push_back(slot);
    --count_;
    e.leaf = {};
    return std::move(e.task);
}

bool TaskScheduler::Resume(Entry& entry) {
    std::coroutine_handle<> leaf = entry.leaf;
    entry.kind = TaskWait::Kind::None;
    ++entry.ticket;
    if (entry.ready) {
        entry.ready = nullptr;
    }
    entry.running = true;
    leaf.resume();
    entry.running = false;
    auto& promise = entry.task.RawHandle().promise();
    if (entry.task.Done()) {
        if (promise.error) {
            try {
                std::rethrow_exception(promise.error);
            } catch (const std::exception& e) {
                Log::Error(std::string("task failed: ") + e.what());
            } catch (...) {
                Log::Error("task failed with an unknown error");
            }
        }
        return false;
    }
    return !entry.stopped;
}

void TaskScheduler::Stop(TaskId id) {
    Entry* found = Find(id);
    if (!found) {
        return;
    }
    if (found->running) {
        found->stopped = true;
        return;
    }
    Task gone = Unlink(*found);
}

void TaskScheduler::StopAll(ObjectId owner) {
    const uint32_t ownerIndex = IndexOf(owner);
    if (ownerIndex >= owner_heads_.size() || owner_heads_[ownerIndex] == kNone) {
        return;
    }
    // Unlinked first and destroyed after, in case their destructors stop other tasks
    // (whose own StopAll stacks its tasks above ours and takes them off again).
    const size_t mark = stopping_.size();
    // The list is per object-table slot; a task of an earlier owner of it is skipped.
    for (uint32_t slot = owner_heads_[ownerIndex]; slot != kNone;) {
        Entry& e = At(slot);
        const uint32_t next = e.ownerNext;
        if (e.owner == owner) {
            if (e.running) {
                e.stopped = true;
            } else {
                stopping_.push_back(Unlink(e));
            }
        }
        slot = next;
    }
    const size_t end = stopping_.size();
    for (size_t i = mark; i < end; ++i) {
        Task gone = std::move(stopping_[i]);
    }
    stopping_.resize(mark);
}

size_t TaskScheduler::CountOf(ObjectId owner) const {
    const uint32_t ownerIndex = IndexOf(owner);
    size_t count = 0;
    for (uint32_t slot = ownerIndex < owner_heads_.size() ? owner_heads_[ownerIndex] : kNone;
         slot != kNone; slot = At(slot).ownerNext) {
        const Entry& e = At(slot);
        count += e.owner == owner && !e.stopped ? 1 : 0;
    }
    return count;
}

TaskScheduler::PassBuffers& TaskScheduler::Buffers() {
    if (pass_buffers_.size() <= passes_) {
        pass_buffers_.push_back(std::make_unique<PassBuffers>());
    }
    return *pass_buffers_[passes_];
}

void TaskScheduler::ResumeFrame(double now) {
    now_ = now;
    PassBuffers& b = Buffers();
    // This pass takes the waiters present now; whatever waits from here on (tasks this
    // pass resumes or starts) goes into the emptied list, for the next frame.
    polled_.Settle(scratch_);
    b.pass.clear();
    b.pass.swap(polled_.list);
    // Of the timed waits only the due ones are touched, merged in by start order.
    b.due.clear();
    auto later = [](const Timer& a, const Timer& b) {
        return a.until > b.until || (a.until == b.until && a.waiter.order > b.waiter.order);
    };
    while (!timers_.empty() && timers_.front().until <= now_) {
        std::pop_heap(timers_.begin(), timers_.end(), later);
        const Waiter w = timers_.back().waiter;
        timers_.pop_back();
        if (w.Valid()) {
            b.due.push_back(w);
        } else if (stale_timers_ > 0) {
            --stale_timers_;
        }
    }
    if (!b.due.empty()) {
        auto byOrder = [](const Waiter& x, const Waiter& y) { return x.order < y.order; };
        std::sort(b.due.begin(), b.due.end(), byOrder);
        scratch_.clear();
        std::merge(b.pass.begin(), b.pass.end(), b.due.begin(), b.due.end(),
                   std::back_inserter(scratch_), byOrder);
        b.pass.swap(scratch_);
    }
    RunPass(b.pass, true);
    // Timers of stopped tasks are dropped when they are most of the heap, so it stays
    // proportional to the live ones.
    if (passes_ == 0 && stale_timers_ > 16 && stale_timers_ * 2 > timers_.size()) {
        std::erase_if(timers_, [](const Timer& t) { return !t.waiter.Valid(); });
        std::make_heap(timers_.begin(), timers_.end(), later);
        stale_timers_ = 0;
    }
}

void TaskScheduler::ResumeEndOfFrame() {
    PassBuffers& b = Buffers();
    end_of_frame_.Settle(scratch_);
    b.pass.clear();
    b.pass.swap(end_of_frame_.list);
    RunPass(b.pass, false);
}

void TaskScheduler::RunPass(std::vector<Waiter>& pass, bool frame) {
    ++passes_;
    size_t i = 0;
    try {
        for (; i < pass.size(); ++i) {
            // Many tasks' entries and frames are out of cache: loaded a few steps ahead,
            // the entry first, then the frame it points at.
            if (i + 2 * kAhead < pass.size()) {
                PrefetchBytes(pass[i + 2 * kAhead].entry, sizeof(Entry));
            }
            if (i + kAhead < pass.size()) {
                if (void* frame = pass[i + kAhead].entry->leaf.address()) {
                    PrefetchBytes(frame, 2 * 64);
                }
            }
            const Waiter w = pass[i];
            if (!w.Valid()) {
                continue;  // stopped, or resumed by a nested frame
            }
            Entry& e = *w.entry;
            if (frame && e.kind == TaskWait::Kind::Condition) {
                const bool ready = e.ready && e.ready();
                if (!w.Valid()) {
                    continue;  // the test stopped this task
                }
                if (!ready) {
                    polled_.Add(w);
                    continue;
                }
            }
            if (!Resume(e)) {
                Task gone = Unlink(e);
            }
        }
    } catch (...) {
        // A test that threw: it and the waiters after it keep waiting.
        for (; i < pass.size(); ++i) {
            if (pass[i].Valid()) {
                (frame ? polled_ : end_of_frame_).Add(pass[i]);
            }
        }
        --passes_;
        throw;
    }
    --passes_;
}

}  // namespace engine
