#include "engine/task/TaskScheduler.h"

#include <exception>
#include <string>
#include <vector>

#include "engine/log/Log.h"

namespace engine {

namespace {

uint32_t IndexOf(uint64_t id) {
    return static_cast<uint32_t>(id & 0xffffffffu);
}

}  // namespace

void detail::SetWait(Task::Handle h, TaskWait wait) {
    TaskRunState& run = *h.promise().run;
    TaskScheduler::Slot& slot = run.scheduler->slots_[run.slot];
    slot.kind = wait.kind;
    slot.until = wait.until;
    slot.entry->leaf = wait.leaf;
    slot.entry->ready = std::move(wait.ready);
}

void WaitSeconds::await_suspend(Task::Handle h) const {
    TaskScheduler* scheduler = h.promise().run->scheduler;
    detail::SetWait(h, TaskWait{TaskWait::Kind::Seconds, scheduler->Now() + seconds, {}, h});
}

TaskScheduler::~TaskScheduler() {
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (Entry* e = slots_[i].entry) {
            std::unique_ptr<Entry> gone = Unlink(*e);
        }
    }
}

TaskId TaskScheduler::Start(ObjectId owner, Task task) {
    if (!task.Valid()) {
        return 0;
    }
    uint32_t index;
    if (!free_ids_.empty()) {
        index = free_ids_.back();
        free_ids_.pop_back();
    } else {
        index = static_cast<uint32_t>(ids_.size());
        ids_.emplace_back();
    }
    IdSlot& idSlot = ids_[index];
    idSlot.entry = std::make_unique<Entry>();
    Entry& e = *idSlot.entry;
    e.id = (static_cast<TaskId>(idSlot.generation) << 32) | index;
    e.owner = owner;
    ++count_;
    e.run = TaskRunState{this, slots_.size()};
    e.task = std::move(task);
    e.task.RawHandle().promise().run = &e.run;
    e.leaf = e.task.RawHandle();
    slots_.push_back(Slot{TaskWait::Kind::None, 0, &e});
    // In front of the owner's list: the order of an owner's tasks does not matter.
    const uint32_t ownerIndex = IndexOf(owner);
    if (ownerIndex >= owner_heads_.size()) {
        owner_heads_.resize(ownerIndex + 1, nullptr);
    }
    Entry*& head = owner_heads_[ownerIndex];
    if (head) {
        e.ownerNext = head;
        head->ownerPrev = &e;
    }
    head = &e;
    if (!Resume(e)) {
        std::unique_ptr<Entry> gone = Unlink(e);
        return 0;
    }
    return e.id;
}

std::unique_ptr<TaskScheduler::Entry> TaskScheduler::Unlink(Entry& e) {
    Slot& slot = slots_[e.run.slot];
    slot = Slot{};
    ++holes_;
    // Trailing holes go at once, but not during a pass: a task started in it must land
    // beyond the pass's end.
    while (passes_ == 0 && !slots_.empty() && slots_.back().entry == nullptr) {
        slots_.pop_back();
        --holes_;
    }
    (e.ownerPrev ? e.ownerPrev->ownerNext : owner_heads_[IndexOf(e.owner)]) = e.ownerNext;
    if (e.ownerNext) {
        e.ownerNext->ownerPrev = e.ownerPrev;
    }
    const uint32_t index = IndexOf(e.id);
    IdSlot& idSlot = ids_[index];
    std::unique_ptr<Entry> owned = std::move(idSlot.entry);
    ++idSlot.generation;
    free_ids_.push_back(index);
    --count_;
    return owned;
}

TaskScheduler::Entry* TaskScheduler::Find(TaskId id) const {
    const uint32_t index = IndexOf(id);
    if (index == 0 || index >= ids_.size()) {
        return nullptr;
    }
    const IdSlot& idSlot = ids_[index];
    return idSlot.generation == static_cast<uint32_t>(id >> 32) ? idSlot.entry.get() : nullptr;
}

void TaskScheduler::Compact() {
    size_t kept = 0;
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (Entry* e = slots_[i].entry) {
            if (kept != i) {
                slots_[kept] = std::move(slots_[i]);
                e->run.slot = kept;
            }
            ++kept;
        }
    }
    slots_.resize(kept);
    holes_ = 0;
}

bool TaskScheduler::Resume(Entry& entry) {
    std::coroutine_handle<> leaf = entry.leaf;
    slots_[entry.run.slot].kind = TaskWait::Kind::None;
    entry.ready = nullptr;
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
    Entry& entry = *found;
    if (entry.running) {
        entry.stopped = true;
        return;
    }
    std::unique_ptr<Entry> gone = Unlink(entry);
}

void TaskScheduler::StopAll(ObjectId owner) {
    const uint32_t ownerIndex = IndexOf(owner);
    if (ownerIndex >= owner_heads_.size() || owner_heads_[ownerIndex] == nullptr) {
        return;
    }
    // Unlinked first and destroyed after, in case their destructors stop other tasks
    // (whose own StopAll stacks its entries above ours and takes them off again).
    const size_t mark = stopping_.size();
    // The list is per object-table slot; an entry of an earlier owner of it is skipped.
    for (Entry* e = owner_heads_[ownerIndex]; e;) {
        Entry* next = e->ownerNext;
        if (e->owner == owner) {
            if (e->running) {
                e->stopped = true;
            } else {
                stopping_.push_back(Unlink(*e));
            }
        }
        e = next;
    }
    const size_t end = stopping_.size();
    for (size_t i = mark; i < end; ++i) {
        std::unique_ptr<Entry> gone = std::move(stopping_[i]);
    }
    stopping_.resize(mark);
}

size_t TaskScheduler::CountOf(ObjectId owner) const {
    const uint32_t ownerIndex = IndexOf(owner);
    size_t count = 0;
    for (Entry* e = ownerIndex < owner_heads_.size() ? owner_heads_[ownerIndex] : nullptr; e;
         e = e->ownerNext) {
        count += e->owner == owner && !e->stopped ? 1 : 0;
    }
    return count;
}

void TaskScheduler::ResumeFrame(double now) {
    now_ = now;
    Resume(TaskWait::Kind::None);
}

void TaskScheduler::ResumeEndOfFrame() {
    Resume(TaskWait::Kind::EndOfFrame);
}

void TaskScheduler::Resume(TaskWait::Kind phase) {
    // Only tasks present before this pass run in it; a task started meanwhile (appended)
    // waits for its own next frame. By index: resuming may start tasks and grow the table.
    const size_t end = slots_.size();
    ++passes_;
    for (size_t i = 0; i < end && i < slots_.size(); ++i) {
        const Slot slot = slots_[i];
        bool due = false;
        if (phase == TaskWait::Kind::EndOfFrame) {
            due = slot.kind == TaskWait::Kind::EndOfFrame;
        } else {
            switch (slot.kind) {
                case TaskWait::Kind::NextFrame:
                    due = true;
                    break;
                case TaskWait::Kind::Seconds:
                    due = now_ >= slot.until;
                    break;
                case TaskWait::Kind::Condition:
                    // The test lives in the entry, which stays put if it starts tasks.
                    due = slot.entry->ready && slot.entry->ready();
                    break;
                default:
                    break;
            }
        }
        // Read again: the test may have stopped this task.
        Entry* e = slots_[i].entry;
        if (due && e && !Resume(*e)) {
            std::unique_ptr<Entry> gone = Unlink(*e);
        }
    }
    // Holes are squeezed out when they are most of the table, so the pass stays linear
    // in the live tasks.
    if (--passes_ == 0 && holes_ > slots_.size() / 2) {
        Compact();
    }
    while (passes_ == 0 && !slots_.empty() && slots_.back().entry == nullptr) {
        slots_.pop_back();
        --holes_;
    }
}

}  // namespace engine
