/*
 * Splits a job over numbered bands: RunErased publishes it under the mutex and wakes the workers,
 * runs band 0 itself, then waits until the pending count is zero. One job runs at a time, because
 * the job, its call and the count are single shared fields.
 */
#include "platform/desktop/BandWorkers.h"

#include <algorithm>

namespace desktop {

int BandWorkers::DefaultBands() {
    // hardware_concurrency may return 0 when the count is unknown, which becomes 1 band.
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 16);
}

BandWorkers::BandWorkers(int bands) : bands_(std::max(1, bands)) {
    threads_.reserve(static_cast<size_t>(bands_ - 1));
    for (int band = 1; band < bands_; ++band) {
        threads_.emplace_back([this, band] { Work(band); });
    }
}

BandWorkers::~BandWorkers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    start_.notify_all();
    for (std::thread& t : threads_) {
        t.join();
    }
}

void BandWorkers::RunErased(void* job, Call call) {
    if (bands_ == 1) {
        call(job, 0);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = job;
        call_ = call;
        pending_ = bands_ - 1;
        // A worker compares this with the last value it saw, so a spurious wake-up does not run
        // the job twice.
        ++generation_;
    }
    start_.notify_all();
    call(job, 0);
    std::unique_lock<std::mutex> lock(mutex_);
    // The job is held by bare pointer, so the caller must not return while a worker may still use
    // it.
    done_.wait(lock, [this] { return pending_ == 0; });
}

void BandWorkers::Work(int band) {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        start_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) {
            return;
        }
        seen = generation_;
        void* job = job_;
        Call call = call_;
        // Released while the job runs, so that the bands can overlap.
        lock.unlock();
        call(job, band);
        lock.lock();
        if (--pending_ == 0) {
            done_.notify_one();
        }
    }
}

}  // namespace desktop
