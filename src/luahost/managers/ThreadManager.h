#pragma once
// The registry's thread manager ("ThreadManager"): runs download events on one worker
// thread, in the order given, and calls each event's callback from that worker thread
// when it is over. Callers guard whatever the callback touches.
//
// Made with a downloader that does not block instead, it needs no thread: the events run
// one after another, each started when the one before is over, and the callbacks come on
// the thread that added them.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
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
    // Starts downloading an address to a local file and calls the last argument once when
    // it is over (possibly at once); never blocks.
    using LaterDownloader = std::function<void(const std::string& url, const std::string& file,
                                               std::function<void(DownloadOutcome)> done)>;
    using Callback = std::function<void(const NotiData&)>;

    explicit ThreadManager(Downloader downloader);
    explicit ThreadManager(LaterDownloader downloader);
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
    // The events of a downloader that does not block; shared with the downloads in flight,
    // which find it gone (or stopping) when they end after the manager.
    struct Chain {
        LaterDownloader downloader;
        std::deque<std::pair<ThreadEvent, Callback>> queue;
        bool busy = false;      // an event is in flight
        bool starting = false;  // inside Next(): a download that ends at once only says so
        bool stopping = false;
    };
    static void Next(const std::shared_ptr<Chain>& chain);

    void Work();

    std::shared_ptr<Chain> chain_;
    Downloader downloader_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<ThreadEvent, Callback>> queue_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace luahost
