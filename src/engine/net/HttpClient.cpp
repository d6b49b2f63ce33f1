/*
 * Runs GET requests side by side on one libcurl multi handle, driven by the caller's Poll. Get
 * only registers a request; Poll moves the data, queues the ids of finished transfers and hands
 * each to Deliver, which runs the callback. A request that cannot start goes through the same
 * queue, so its failure also arrives from Poll and not from inside Get. There is no locking, so
 * calls on one client must not overlap.
 */
#include "engine/net/HttpClient.h"

#include "engine/net/CurlTransfer_private.h"

namespace engine {
namespace {

size_t AppendToBody(char* data, size_t size, size_t count, void* user) {
    // `data` has no terminating zero, so the length is passed. Returning anything but the full
    // size would make libcurl fail the transfer.
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

}  // namespace

// Held by unique_ptr because libcurl keeps the addresses of body, state and the request itself:
// the pointer may change owner, but the object must stay put. An attached handle has to leave the
// multi handle before this is destroyed.
struct HttpClient::Request {
    HttpRequestId id = 0;
    CURL* easy = nullptr;
    bool attached = false;  // added to the multi handle
    TransferOptions options;
    curl_transfer::TransferState state;
    std::string body;
    HttpCallback callback;
    CURLcode result = CURLE_OK;
    std::string start_error;  // why the transfer could not start

    ~Request() {
        if (easy) {
            curl_transfer::Curl().easy_cleanup(easy);
        }
    }
};

// libcurl and the multi handle wait for the first request.
HttpClient::HttpClient() = default;

// Requests still pending are dropped without their callbacks. The order is the one libcurl asks
// for: detach the easy handles, clean them up through clear(), then clean up the multi handle.
HttpClient::~HttpClient() {
    for (auto& [id, request] : requests_) {
        if (request->attached) {
            curl_transfer::Curl().multi_remove_handle(multi_, request->easy);
        }
    }
    requests_.clear();
    if (multi_) {
        curl_transfer::Curl().multi_cleanup(multi_);
    }
}

HttpRequestId HttpClient::Get(const std::string& url, HttpCallback callback,
                              const TransferOptions& options) {
    auto request = std::make_unique<Request>();
    request->id = next_id_++;
    request->options = options;
    request->callback = std::move(callback);
    const curl_transfer::CurlApi* curl = curl_transfer::LoadCurl(request->start_error);
    if (curl && !multi_) {
        multi_ = curl->multi_init();
    }
    request->easy = curl ? curl->easy_init() : nullptr;
    if (curl && !request->easy) {
        request->start_error = "cannot start the request (out of memory)";
    }
    if (request->easy) {
        curl_transfer::ApplyCommonOptions(request->easy, url, options, request->state);
        curl_transfer::Curl().easy_setopt(request->easy, CURLOPT_WRITEFUNCTION, &AppendToBody);
        curl_transfer::Curl().easy_setopt(request->easy, CURLOPT_WRITEDATA, &request->body);
        // Lets Poll find the request again from the bare easy handle in a message.
        curl_transfer::Curl().easy_setopt(request->easy, CURLOPT_PRIVATE, request.get());
        request->attached =
            multi_ && curl_transfer::Curl().multi_add_handle(multi_, request->easy) == CURLM_OK;
    }
    HttpRequestId id = request->id;
    // Covers a failed load, a missing handle and a refused add. The id is queued at once, as
    // libcurl will send no message for this request.
    if (!request->attached) {
        request->result = CURLE_FAILED_INIT;
        finished_.push_back(id);
    }
    requests_.emplace(id, std::move(request));
    return id;
}

void HttpClient::Poll() {
    // Only the transfer work depends on the multi handle; the delivery loop below runs regardless,
    // so start failures are reported even when libcurl did not load.
    if (multi_ && !requests_.empty()) {
        int running = 0;
        curl_transfer::Curl().multi_perform(multi_, &running);
        int queued = 0;
        while (CURLMsg* message = curl_transfer::Curl().multi_info_read(multi_, &queued)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            char* owner = nullptr;
            curl_transfer::Curl().easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
            auto* request = reinterpret_cast<Request*>(owner);
            // Only noted here: removing the handle would invalidate the message, so that waits for
            // Deliver.
            request->result = message->data.result;
            finished_.push_back(request->id);
        }
    }
    // Taken one at a time: a callback may cancel a later one or start new requests.
    while (!finished_.empty()) {
        HttpRequestId id = finished_.front();
        finished_.pop_front();
        auto it = requests_.find(id);
        // Cancel erases the request but leaves its id in the queue, so a missing entry means it
        // was cancelled after finishing.
        if (it == requests_.end()) {
            continue;
        }
        // Taken out of the map before the callback runs, so the callback can change the map
        // freely, and cancelling its own id just returns false.
        std::unique_ptr<Request> request = std::move(it->second);
        requests_.erase(it);
        Deliver(std::move(request));
    }
}

void HttpClient::Deliver(std::unique_ptr<Request> request) {
    HttpResponse response;
    if (request->attached) {
        curl_transfer::Curl().multi_remove_handle(multi_, request->easy);
        request->attached = false;
        curl_transfer::Curl().easy_getinfo(request->easy, CURLINFO_RESPONSE_CODE, &response.status);
    }
    response.body = std::move(request->body);
    // The wording reads the request's state, so it must be built before the reset below. Without
    // an easy handle only start_error holds the reason.
    if (request->result != CURLE_OK) {
        response.error = request->easy ? curl_transfer::DescribeFailure(
                                             request->result, request->state, request->options)
                                       : request->start_error;
    } else if (response.status >= 400) {
        // The transfer itself worked, so a 404 gives an error but still carries its body. A file
        // URL has status 0 and counts as ok.
        response.error = "HTTP " + std::to_string(response.status);
    } else {
        response.ok = true;
    }
    HttpCallback callback = std::move(request->callback);
    request.reset();  // the transfer's resources go before user code runs
    if (callback) {
        callback(std::move(response));
    }
}

// True means the callback will not run, even if the transfer had finished and was waiting for
// delivery. False means the id is unknown or already handed to Deliver.
bool HttpClient::Cancel(HttpRequestId id) {
    auto it = requests_.find(id);
    if (it == requests_.end()) {
        return false;
    }
    if (it->second->attached) {
        curl_transfer::Curl().multi_remove_handle(multi_, it->second->easy);
    }
    requests_.erase(it);
    return true;
}

}  // namespace engine
