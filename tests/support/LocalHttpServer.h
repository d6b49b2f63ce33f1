#pragma once
// An HTTP server of the test process on 127.0.0.1, on a free port, serving from its own
// thread: plain HTTP, or HTTPS with a certificate and key file. Add the handlers through
// Routes(), then Start(). A holder whose handlers use its own members calls Stop() first
// in its destructor, so no handler runs on a half-destroyed holder.

#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace testsupport {

class LocalHttpServer {
public:
    LocalHttpServer() : server_(std::make_unique<httplib::Server>()), scheme_("http") {}
    LocalHttpServer(const std::string& certificateFile, const std::string& keyFile)
        : server_(std::make_unique<httplib::SSLServer>(certificateFile.c_str(), keyFile.c_str())),
          scheme_("https") {}
    ~LocalHttpServer() { Stop(); }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    httplib::Server& Routes() { return *server_; }

    void Start() {
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        // stop() does nothing until the loop runs, so Stop() could wait for ever.
        while (port_ > 0 && !server_->is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Stops serving and waits for the handlers in progress. Safe to call twice.
    void Stop() {
        if (thread_.joinable()) {
            server_->stop();
            thread_.join();
        }
    }

    int Port() const { return port_; }
    // "http://127.0.0.1:<port>" (or https).
    std::string BaseUrl() const { return scheme_ + "://127.0.0.1:" + std::to_string(port_); }
    std::string Url(const std::string& path) const { return BaseUrl() + path; }

private:
    std::unique_ptr<httplib::Server> server_;
    std::string scheme_;
    int port_ = -1;
    std::thread thread_;
};

}  // namespace testsupport
