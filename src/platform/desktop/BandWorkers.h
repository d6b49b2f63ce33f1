#pragma once
// A few threads that run one job over numbered bands: every call runs job(band) once for
// each band 0..bands-1, the calling thread taking band 0, and returns when all are done.
// The job decides what a band owns; bands that own disjoint memory need no locking.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace desktop {

class BandWorkers {
public:
    // `bands` is clamped to at least 1; bands - 1 threads are started.
    explicit BandWorkers(int bands);
    ~BandWorkers();
    BandWorkers(const BandWorkers&) = delete;
    BandWorkers& operator=(const BandWorkers&) = delete;

    int bands() const { return bands_; }

    // Runs job(band) for every band; job must be callable from several threads at once.
    template <typename Job>
    void Run(Job& job) {
        RunErased(&job, [](void* j, int band) { (*static_cast<Job*>(j))(band); });
    }

    // One band per core, so the picture is drawn by as many threads as can run at once.
    static int DefaultBands();

private:
    using Call = void (*)(void*, int);
    void RunErased(void* job, Call call);
    void Work(int band);

    int bands_;
    std::mutex mutex_;
    std::condition_variable start_;
    std::condition_variable done_;
    uint64_t generation_ = 0;  // bumped for every job, so each worker runs it once
    int pending_ = 0;          // worker bands still running the current job
    bool stopping_ = false;
    void* job_ = nullptr;
    Call call_ = nullptr;
    std::vector<std::thread> threads_;
};

}  // namespace desktop
