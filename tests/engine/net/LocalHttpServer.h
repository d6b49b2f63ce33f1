#pragma once
// The replies the net tests need, from a local server: plain HTTP by default; HTTPS
// with a self-signed certificate when given a certificate and key file.

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "support/LocalHttpServer.h"

namespace engine::testing {

class LocalHttpServer {
public:
    // Size of the body of /big; its bytes are BigBody().
    static constexpr size_t kBigSize = 200 * 1024;
    // What /cut announces and what it sends before closing the connection.
    static constexpr size_t kCutAnnounced = 1000;
    static constexpr size_t kCutSent = 10;

    LocalHttpServer() { Start(); }
    LocalHttpServer(const std::string& certificate_file, const std::string& key_file)
        : server_(certificate_file, key_file) {
        Start();
    }
    ~LocalHttpServer() {
        released_ = true;  // lets /stall return, so the server's workers can finish
        server_.Stop();
    }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int Port() const { return server_.Port(); }
    // "http://127.0.0.1:<port>" (or https) followed by `path`.
    std::string Url(const std::string& path) const { return server_.Url(path); }
    // Requests that reached a handler.
    int Hits() const { return hits_; }

    static std::string BigBody() {
        std::string body(kBigSize, '\0');
        for (size_t i = 0; i < body.size(); ++i) {
            body[i] = static_cast<char>('a' + i % 26);
        }
        return body;
    }

private:
    void Start() {
        httplib::Server& s = server_.Routes();
        s.Get("/hello", [this](const httplib::Request&, httplib::Response& res) {
            ++hits_;
            res.set_content("hello body", "text/plain");
        });
        s.Get("/missing", [this](const httplib::Request&, httplib::Response& res) {
            ++hits_;
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        s.Get("/broken", [this](const httplib::Request&, httplib::Response& res) {
            ++hits_;
            res.status = 500;
            res.set_content("server broke", "text/plain");
        });
        s.Get("/redirect", [this](const httplib::Request&, httplib::Response& res) {
            ++hits_;
            res.set_redirect("/hello");
        });
        s.Get("/big", [this](const httplib::Request&, httplib::Response& res) {
            ++hits_;
            res.set_content(BigBody(), "application/octet-stream");
        });
        // Announces more than it sends, then drops the connection.
        s.Get("/cut", [this](const httplib::Request&, httplib::Response& res) {
            ++hits_;
            res.set_content_provider(kCutAnnounced, "text/plain",
                                     [](size_t, size_t, httplib::DataSink& sink) {
                                         sink.write("0123456789", kCutSent);
                                         return false;
                                     });
        });
        // Sends a few bytes, then nothing until the server is destroyed (at most 10 s).
        s.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            ++hits_;
            res.set_content_provider(
                kCutAnnounced, "text/plain", [this](size_t, size_t, httplib::DataSink& sink) {
                    sink.write("abc", 3);
                    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                    while (!released_ && std::chrono::steady_clock::now() < until) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    }
                    return false;
                });
        });
        // Answers the request target exactly as it arrived.
        s.Get("/echo/.*", [this](const httplib::Request& req, httplib::Response& res) {
            ++hits_;
            res.set_content(req.target, "text/plain");
        });
        server_.Start();
    }

    testsupport::LocalHttpServer server_;
    std::atomic<bool> released_{false};
    std::atomic<int> hits_{0};
};

}  // namespace engine::testing
