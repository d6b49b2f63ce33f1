#pragma once
// A game service on 127.0.0.1 (a free port) for the services tests: records the method
// and target of every request and answers with a chosen status and body, optionally
// after a delay. Plus the decoding of the service's queries by an independent
// implementation (the openssl command line).

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/LocalHttpServer.h"
#include "support/OpensslCli.h"

namespace servicetest {

class LocalService {
public:
    struct Received {
        std::string method;
        std::string target;
    };

    LocalService() {
        server_.Routes().Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            std::chrono::milliseconds delay{0};
            {
                std::lock_guard lock(mutex_);
                received_.push_back({request.method, request.target});
                response.status = status_;
                response.set_content(body_, "text/plain");
                if (!delays_.empty()) {
                    delay = delays_.front();
                    delays_.erase(delays_.begin());
                    response.set_content(delayedBodies_.front(), "text/plain");
                    delayedBodies_.erase(delayedBodies_.begin());
                }
            }
            std::this_thread::sleep_for(delay);
        });
        server_.Start();
    }
    ~LocalService() { server_.Stop(); }
    LocalService(const LocalService&) = delete;
    LocalService& operator=(const LocalService&) = delete;

    std::string BaseUrl() const { return server_.BaseUrl(); }
    int Port() const { return server_.Port(); }
    std::vector<Received> Requests() {
        std::lock_guard lock(mutex_);
        return received_;
    }
    std::vector<std::string> Targets() {
        std::vector<std::string> targets;
        for (const Received& r : Requests()) {
            targets.push_back(r.target);
        }
        return targets;
    }
    void Reply(int status, std::string body) {
        std::lock_guard lock(mutex_);
        status_ = status;
        body_ = std::move(body);
    }
    // The next requests, in arrival order, answer `body` after `delay` each.
    void ReplyLater(std::chrono::milliseconds delay, std::string body) {
        std::lock_guard lock(mutex_);
        delays_.push_back(delay);
        delayedBodies_.push_back(std::move(body));
    }

private:
    testsupport::LocalHttpServer server_;
    std::mutex mutex_;
    std::vector<Received> received_;
    std::vector<std::chrono::milliseconds> delays_;
    std::vector<std::string> delayedBodies_;
    int status_ = 200;
    std::string body_ = "ok";
};

// "%h" / "%hh" escapes back to bytes.
inline std::string UrlDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        EXPECT_EQ(text[i], '%') << "every character is escaped";
        size_t end = i + 1;
        while (end < text.size() && end < i + 3 && text[end] != '%') {
            ++end;
        }
        out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, end - i - 1), nullptr, 16)));
        i = end;
    }
    return out;
}

// Decrypts a percent-encoded query with the openssl command line; the plain text.
inline std::string DecryptQueryText(const std::string& encoded, const std::string& key,
                                    const std::string& iv) {
    int exitCode = 0;
    std::string text = testsupport::OpensslDecryptBase64(UrlDecode(encoded), key, iv, exitCode);
    EXPECT_EQ(exitCode, 0) << "openssl could not decrypt the query";
    return text;
}

inline std::vector<std::string> Keys(const nlohmann::ordered_json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) {
        keys.push_back(item.key());
    }
    return keys;
}

}  // namespace servicetest
