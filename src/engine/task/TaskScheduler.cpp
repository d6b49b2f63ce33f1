#include "engine/task/TaskScheduler.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/log/Log.h"

namespace engine {

void WaitSeconds::await_suspend(Task::Handle h) const noexcept {
    TaskRunState& run = detail::RunOf(h);
    double now = run.scheduler ? run.scheduler->Now() : 0;
    run.wait = TaskWait{TaskWait::Kind::Seconds, now + seconds, {}, h};
}

TaskId TaskScheduler::Start(ObjectId owner, Task task) {
    if (!task.Valid()) {
        return 0;
    }
    auto run = std::make_shared<TaskRunState>();
    run->scheduler = this;
    task.RawHandle().promise().run = run;
    run->wait.leaf = task.RawHandle();
    TaskId id = next_id_++;
    auto entry = std::make_unique<Entry>(Entry{id, owner, std::move(task), run});
    Entry& ref = *entry;
    tasks_.emplace(id, std::move(entry));
    if (!Resume(ref)) {
        tasks_.erase(id);
        return 0;
    }
    return id;
}

bool TaskScheduler::Resume(Entry& entry) {
    std::coroutine_handle<> leaf = entry.run->wait.leaf;
    entry.run->wait = TaskWait{};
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
    auto it = tasks_.find(id);
    if (it == tasks_.end()) {
        return;
    }
    if (it->second->running) {
        it->second->stopped = true;
        return;
    }
    // Destroy outside the map, in case the task's destructors stop other tasks.
    std::unique_ptr<Entry> gone = std::move(it->second);
    tasks_.erase(it);
}

void TaskScheduler::StopAll(ObjectId owner) {
    std::vector<std::unique_ptr<Entry>> gone;
    for (auto it = tasks_.begin(); it != tasks_.end();) {
        if (it->second->owner != owner) {
            ++it;
        } else if (it->second->running) {
            it->second->stopped = true;
            ++it;
        } else {
            gone.push_back(std::move(it->second));
            it = tasks_.erase(it);
        }
    }
}

size_t TaskScheduler::CountOf(ObjectId owner) const {
    return std::count_if(tasks_.begin(), tasks_.end(), [owner](const auto& e) {
        return e.second->owner == owner && !e.second->stopped;
    });
}

void TaskScheduler::ResumeFrame(double now) {
    now_ = now;
    Resume(TaskWait::Kind::None);
}

void TaskScheduler::ResumeEndOfFrame() {
    Resume(TaskWait::Kind::EndOfFrame);
}

void TaskScheduler::Resume(TaskWait::Kind phase) {
    // Only tasks present before this pass run in it; a task started meanwhile waits for
    // its own next frame. Ids, because resuming one task may stop others.
    std::vector<TaskId> ids;
    ids.reserve(tasks_.size());
    for (const auto& [id, entry] : tasks_) {
        ids.push_back(id);
    }
    for (TaskId id : ids) {
        auto it = tasks_.find(id);
        if (it == tasks_.end()) {
            continue;
        }
        Entry& entry = *it->second;
        const TaskWait& wait = entry.run->wait;
        bool due = false;
        if (phase == TaskWait::Kind::EndOfFrame) {
            due = wait.kind == TaskWait::Kind::EndOfFrame;
        } else {
            switch (wait.kind) {
                case TaskWait::Kind::NextFrame:
                    due = true;
                    break;
                case TaskWait::Kind::Seconds:
                    due = now_ >= wait.until;
                    break;
                case TaskWait::Kind::Condition:
                    due = wait.ready && wait.ready();
                    break;
                default:
                    break;
            }
        }
        if (due && !Resume(entry)) {
            std::unique_ptr<Entry> gone = std::move(tasks_.at(id));
            tasks_.erase(id);
        }
    }
}

}  // namespace engine
