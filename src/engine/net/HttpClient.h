#pragma once
// HTTP GET requests that transfer in the background (libcurl multi) and complete on the
// main thread: Poll(), called once per frame, runs the callbacks of finished requests
// there and nowhere else. file:// URLs work the same way (packaged content is read
// through this); a local path with spaces may be put after "file://" as it is.
//
// Callback contract: a callback may start new requests and cancel others (a cancelled
// request's callback never runs, even if its transfer had already finished). It must
// not destroy the client or call Poll().
//
// A resumable task waits for a request by starting it with a callback that stores the
// response and resumes the task; the client itself knows nothing of tasks.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/net/TransferOptions.h"

namespace engine {

struct HttpResponse {
    // The transfer completed and the status is below 400 (file:// answers status 0).
    bool ok = false;
    // The final HTTP status (after redirects); 0 when no reply arrived, and for file://.
    long status = 0;
    // The body as received; kept for 4xx and 5xx replies too.
    std::string body;
    // Empty when ok; otherwise why: "HTTP 404", "reply cut short: ...", "time-out: ...".
    std::string error;
};

using HttpRequestId = uint64_t;  // never 0
using HttpCallback = std::function<void(HttpResponse)>;

class HttpClient {
public:
    HttpClient();
    // Cancels every request still pending; no callback runs.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a GET of `url`, sent exactly as given. The callback (may be empty) runs in a
    // later Poll(), never inside Get(), even when the request fails at once.
    HttpRequestId Get(const std::string& url, HttpCallback callback,
                      const TransferOptions& options = {});

    // Moves every transfer on without blocking, then runs the callbacks of the requests
    // that finished, in the order they finished.
    void Poll();

    // Drops a pending request; its callback never runs. False when `id` is not pending.
    bool Cancel(HttpRequestId id);

    // Requests started and neither delivered nor cancelled.
    size_t PendingCount() const { return requests_.size(); }

private:
    struct Request;
    // A platform's own transfer back end (the browser's fetch) completes requests.
    friend struct HttpCompletion;

    void Deliver(std::unique_ptr<Request> request);

    void* multi_ = nullptr;  // CURLM*, kept out of this header
    HttpRequestId next_id_ = 1;
    std::unordered_map<HttpRequestId, std::unique_ptr<Request>> requests_;
    // Finished and waiting for their callbacks, oldest first; may name cancelled ids.
    std::deque<HttpRequestId> finished_;
};

}  // namespace engine
