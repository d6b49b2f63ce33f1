#pragma once
// Runs the resumable tasks of every component. Tasks are keyed by their owner's id so
// that an owner's tasks can be stopped together (destroyed or deactivated owner).

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/task/Task.h"

namespace engine {

using TaskId = uint64_t;

class TaskScheduler {
public:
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
    size_t Count() const { return tasks_.size(); }
    size_t CountOf(ObjectId owner) const;

private:
    struct Entry {
        TaskId id;
        ObjectId owner;
        Task task;
        std::shared_ptr<TaskRunState> run;
        bool running = false;  // a running frame cannot be destroyed: stop it afterwards
        bool stopped = false;
    };

    // Resumes one entry; returns false when it finished, failed or was stopped.
    bool Resume(Entry& entry);
    void Resume(TaskWait::Kind kind);

    std::map<TaskId, std::unique_ptr<Entry>> tasks_;  // in start order
    TaskId next_id_ = 1;
    double now_ = 0;
};

}  // namespace engine
