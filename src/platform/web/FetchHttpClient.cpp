// engine::HttpClient for the browser: each GET is one asynchronous fetch of the page's
// own; its completion arrives between frames on the one thread there is, and Poll() runs
// the callbacks as on the desktop. file:// URLs read the virtual file system.

#include <emscripten/fetch.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/log/Log.h"
#include "engine/net/HttpClient.h"

namespace engine {
namespace {

// What a fetch in flight knows of its client: cleared when the client goes first.
struct Flight {
    // Cancel clears it too; Completed then drops the reply and only frees the flight and the
    // fetch.
    HttpClient* owner = nullptr;
    HttpRequestId id = 0;
};

// Turns %XX into its byte: in "a%20b" the digits give 2 * 16 + 0 = 32, a space. A percent sign
// without two hex digits after it is kept as it stands, so "100%" comes out unchanged.
std::string PercentDecoded(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        auto hex = [](char c) {
            return c >= '0' && c <= '9'   ? c - '0'
                   : c >= 'a' && c <= 'f' ? c - 'a' + 10
                   : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                          : -1;
        };
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 &&
            hex(text[i + 2]) >= 0) {
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

// One request from Get until Poll delivers it or Cancel drops it; requests_ owns it meanwhile.
struct HttpClient::Request {
    HttpRequestId id = 0;
    HttpCallback callback;
    HttpResponse response;
    // Null for file reads, after a failed start and once Finish has run, so a set pointer means a
    // completion is still to come.
    Flight* flight = nullptr;  // owned by the fetch until it completes
};

struct HttpCompletion {
    // Called by the browser's fetch when done, ok or not; always frees the fetch.
    static void Completed(emscripten_fetch_t* fetch);
    static void Finish(HttpClient& client, HttpRequestId id, long status, const char* data,
                       size_t size, const char* statusText);
};

HttpClient::HttpClient() = default;

// Fetches still running are not aborted, only detached, so their completions do not touch the
// destroyed client. Callbacks not yet delivered are never called.
HttpClient::~HttpClient() {
    for (auto& [id, request] : requests_) {
        if (request->flight) {
            request->flight->owner = nullptr;
        }
    }
}

// Never runs the callback itself: a file read or a failed start is queued in finished_ as well, so
// the caller has the id before Poll delivers the answer.
HttpRequestId HttpClient::Get(const std::string& url, HttpCallback callback,
                              const TransferOptions& options) {
    auto request = std::make_unique<Request>();
    request->id = next_id_++;
    request->callback = std::move(callback);
    const HttpRequestId id = request->id;
    if (url.rfind("file://", 0) == 0) {
        const std::string path = PercentDecoded(url.substr(7));
        std::ifstream in(path, std::ios::binary);
        std::ostringstream body;
        // The comma discards the result of the insertion, because copying an empty file sets the
        // output stream's fail bit. An empty file therefore succeeds with an empty body.
        if (in && (body << in.rdbuf(), true) && !in.bad()) {
            request->response.ok = true;
            request->response.body = body.str();
        } else {
            request->response.error = "cannot read " + path;
        }
        finished_.push_back(id);
    } else {
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, "GET");
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.timeoutMSecs = static_cast<unsigned long>(options.total_timeout.count());
        auto flight = std::make_unique<Flight>(Flight{this, id});
        attr.userData = flight.get();
        attr.onsuccess = &HttpCompletion::Completed;
        attr.onerror = &HttpCompletion::Completed;
        request->flight = flight.release();
        if (!emscripten_fetch(&attr, url.c_str())) {
            // No completion will free the flight in this case, so it is freed here and the pointer
            // cleared for Cancel and the destructor.
            delete request->flight;
            request->flight = nullptr;
            request->response.error = "cannot start the request";
            finished_.push_back(id);
        }
    }
    // Finish and Poll look the request up by id, so it must be stored before either runs, even
    // when its id is already queued.
    requests_.emplace(id, std::move(request));
    return id;
}

// Finish copies the body and status text out of the fetch, so the close has to come last.
void HttpCompletion::Completed(emscripten_fetch_t* fetch) {
    std::unique_ptr<Flight> flight(static_cast<Flight*>(fetch->userData));
    if (flight->owner) {
        Finish(*flight->owner, flight->id, fetch->status, fetch->data,
               static_cast<size_t>(fetch->numBytes), fetch->statusText);
    }
    emscripten_fetch_close(fetch);
}

void HttpCompletion::Finish(HttpClient& client, HttpRequestId id, long status, const char* data,
                            size_t size, const char* statusText) {
    auto it = client.requests_.find(id);
    if (it == client.requests_.end()) {
        return;  // cancelled while in flight
    }
    HttpClient::Request& request = *it->second;
    // Completed frees the flight on return, so the request must forget it now; Cancel may still be
    // called before Poll.
    request.flight = nullptr;
    request.response.status = status;
    // A reply without data becomes an empty body. The body is kept for error statuses too, so a
    // 404 page reaches the callback beside "HTTP 404".
    request.response.body.assign(data ? data : "", data ? size : 0);
    if (status == 0) {
        // The browser tells no more: no server, offline, or refused across origins.
        request.response.error = std::string("no reply (offline, refused or not allowed") +
                                 (statusText && *statusText ? std::string(": ") + statusText : "") +
                                 ")";
    } else if (status >= 400) {
        request.response.error = "HTTP " + std::to_string(status);
    } else {
        request.response.ok = true;
    }
    client.finished_.push_back(id);
}

void HttpClient::Poll() {
    while (!finished_.empty()) {
        HttpRequestId id = finished_.front();
        finished_.pop_front();
        auto it = requests_.find(id);
        // Cancel leaves the id of a finished request in the queue; it is skipped here.
        if (it == requests_.end()) {
            continue;
        }
        // Taken out of the map before the callback runs, so the callback may call Get or Cancel
        // freely; cancelling its own id returns false.
        std::unique_ptr<Request> request = std::move(it->second);
        requests_.erase(it);
        Deliver(std::move(request));
    }
}

void HttpClient::Deliver(std::unique_ptr<Request> request) {
    HttpCallback callback = std::move(request->callback);
    HttpResponse response = std::move(request->response);
    request.reset();
    if (callback) {
        callback(std::move(response));
    }
}

// True means the request was still undelivered and its callback will not run; false means the id
// is unknown, delivered or already cancelled.
bool HttpClient::Cancel(HttpRequestId id) {
    auto it = requests_.find(id);
    if (it == requests_.end()) {
        return false;
    }
    if (it->second->flight) {
        it->second->flight->owner = nullptr;  // the fetch runs out and is freed unseen
    }
    requests_.erase(it);
    return true;
}

}  // namespace engine
