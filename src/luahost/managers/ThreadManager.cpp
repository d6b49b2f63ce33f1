#include "luahost/managers/ThreadManager.h"

#include <system_error>

#include "engine/log/Log.h"

namespace luahost {

ThreadManager::ThreadManager(Downloader downloader) : downloader_(std::move(downloader)) {}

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

void ThreadManager::Shutdown() {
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
