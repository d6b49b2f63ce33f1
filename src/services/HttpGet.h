#pragma once
// The one HTTP operation the services need: a plain GET of an exact URL, completed on the
// main thread. The application binds it to the engine's HTTP client.

#include <functional>
#include <string>

// What a finished request reports; `ok` false with status 0 means no response arrived.
struct HttpResult {
    bool ok = false;
    long status = 0;
    std::string body;
    std::string error;
};

using HttpCompletion = std::function<void(const HttpResult&)>;
// Sends "GET" for `url` as given. `onDone` may be empty when the reply is not wanted.
using HttpGet = std::function<void(const std::string& url, HttpCompletion onDone)>;
