#include "luahost/managers/ThreadManager.h"

#include <system_error>

#include "engine/log/Log.h"

namespace luahost {

ThreadManager::ThreadManager(Downloader downloader) : downloader_(std::move(downloader)) {}

ThreadManager::ThreadManager(LaterDownloader downloader) : chain_(std::make_shared<Chain>()) {
    chain_->downloader = std::move(downloader);
}

ThreadManager::~ThreadManager() {
    Shutdown();
}

void ThreadManager::AddEvent(ThreadEvent event, Callback callback) {
    if (event.key != kUpdateDownload) {
        engine::Log::Error("ThreadManager: unknown event '" + event.key + "'");
        return;
    }
    if (event.params.size() < 2) {
        engine::Log::Error("ThreadManager: UpdateDownload needs an address and a file");
        return;
    }
    if (chain_) {
        if (!chain_->stopping) {
            chain_->queue.emplace_back(std::move(event), std::move(callback));
            Next(chain_);
        }
        return;
    }
    std::string noThread;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
        queue_.emplace_back(std::move(event), std::move(callback));
        if (!worker_.joinable()) {
            try {
                worker_ = std::thread([this] { Work(); });
            } catch (const std::system_error& e) {
                // No threads here (a single-threaded build, or none left): the event
                // fails as a failed download would, and its caller goes on.
                noThread = e.what();
                event = std::move(queue_.back().first);
                callback = std::move(queue_.back().second);
                queue_.pop_back();
            }
        }
    }
    if (noThread.empty()) {
        wake_.notify_one();
        return;
    }
    const std::string error = "cannot start the download thread: " + noThread;
    engine::Log::Error("ThreadManager: " + error);
    if (callback) {
        callback(NotiData{event.key, event.params[1], false, error});
    }
}

void ThreadManager::Next(const std::shared_ptr<Chain>& chain) {
    if (chain->starting) {
        return;
    }
    chain->starting = true;
    while (!chain->busy && !chain->stopping && !chain->queue.empty()) {
        auto job = std::move(chain->queue.front());
        chain->queue.pop_front();
        chain->busy = true;
        const std::string url = job.first.params[0];
        const std::string file = job.first.params[1];
        std::weak_ptr<Chain> weak = chain;
        auto done = [weak, job = std::move(job)](DownloadOutcome outcome) {
            std::shared_ptr<Chain> alive = weak.lock();
            if (!alive || alive->stopping) {
                return;
            }
            alive->busy = false;
            if (job.second) {
                job.second(NotiData{job.first.key, job.first.params[1], outcome.ok, outcome.error});
            }
            Next(alive);
        };
        if (chain->downloader) {
            chain->downloader(url, file, std::move(done));
        } else {
            done(DownloadOutcome{false, "no downloader"});
        }
    }
    chain->starting = false;
}

void ThreadManager::Shutdown() {
    if (chain_) {
        chain_->stopping = true;
        chain_->queue.clear();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable()) {
        worker_.join();
    }
}

void ThreadManager::Work() {
    for (;;) {
        std::pair<ThreadEvent, Callback> job;
        {
            std::unique_lock lock(mutex_);
            // The predicate handles spurious wakeups and events queued before the wait began.
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) {
                return;
            }
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        const std::string& url = job.first.params[0];
        const std::string& file = job.first.params[1];
        DownloadOutcome outcome =
            downloader_ ? downloader_(url, file) : DownloadOutcome{false, "no downloader"};
        if (job.second) {
            job.second(NotiData{job.first.key, file, outcome.ok, outcome.error});
        }
    }
}

}  // namespace luahost
