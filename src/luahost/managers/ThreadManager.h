#pragma once
// The registry's thread manager ("ThreadManager"): runs download events on one worker
// thread, in the order given, and calls each event's callback from that worker thread
// when it is over. Callers guard whatever the callback touches.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Component.h"

namespace luahost {

struct ThreadEvent {
    std::string key;                  // "UpdateDownload"
    std::vector<std::string> params;  // for "UpdateDownload": address, local file path
};

// What the callback receives: the event name and its parameter (the local path).
struct NotiData {
    std::string evName;
    std::string evParam;
    bool ok = false;    // the file is complete at evParam
    std::string error;  // why not, when not ok
};

class ThreadManager : public engine::Component {
public:
    static constexpr const char* kUpdateDownload = "UpdateDownload";

    struct DownloadOutcome {
        bool ok = false;
        std::string error;
    };
    // Downloads an address to a local file, blocking; runs on the worker thread.
    using Downloader =
        std::function<DownloadOutcome(const std::string& url, const std::string& file)>;
    using Callback = std::function<void(const NotiData&)>;

    explicit ThreadManager(Downloader downloader);
    ~ThreadManager() override;
    const char* TypeName() const override { return "ThreadManager"; }
    bool WantsUpdate() const override { return false; }

    // Queues the event; an unknown key or missing parameters is logged and dropped. Where
    // no worker thread can be started, the event fails at once: its callback runs here,
    // with ok false and the reason.
    void AddEvent(ThreadEvent event, Callback callback);
    // Finishes the event being run, drops the rest and stops the worker.
    void Shutdown();
    void OnDestroy() override { Shutdown(); }

private:
    void Work();

    Downloader downloader_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<ThreadEvent, Callback>> queue_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace luahost
