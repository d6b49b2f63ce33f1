#include "engine/io/ContentReader.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/net/HttpClient.h"

namespace engine {
namespace {

ContentReadResult ReadWholeFile(const std::string& path) {
    ContentReadResult result;
    std::error_code ec;
    const auto type = std::filesystem::status(path, ec).type();
    if (type == std::filesystem::file_type::not_found || ec) {
        result.error = "cannot open " + path + ": " + (ec ? ec.message() : "no such file");
        return result;
    }
    if (type != std::filesystem::file_type::regular) {
        // A folder or a device: there is no content to read, only a size that lies.
        result.error = "cannot read " + path + ": not a regular file";
        return result;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.error = "cannot open " + path + ": " + std::strerror(errno);
        return result;
    }
    // Read to the end rather than trusting a size taken beforehand.
    char chunk[64 * 1024];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        result.bytes.insert(result.bytes.end(), chunk, chunk + in.gcount());
    }
    if (in.bad()) {
        result.bytes.clear();
        result.error = "cannot read " + path;
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace

bool ContentReader::HasScheme(const std::string& address) {
    const size_t colon = address.find(':');
    if (colon == std::string::npos || colon < 2) {
        return false;  // "C:" is a drive, not a scheme
    }
    for (size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(address[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return std::isalpha(static_cast<unsigned char>(address[0])) != 0;
}

void ContentReader::Read(const std::string& address, Done done) {
    if (!HasScheme(address)) {
        queue_.push_back({address, std::move(done)});
        return;
    }
    if (!http_) {
        // Still completes later, like every other read.
        queue_.push_back({"", [address, done = std::move(done)](ContentReadResult) {
                              ContentReadResult failed;
                              failed.error = "no web request client to read " + address;
                              done(std::move(failed));
                          }});
        return;
    }
    http_->Get(address, [done = std::move(done)](HttpResponse response) {
        ContentReadResult result;
        result.ok = response.ok;
        if (response.ok) {
            result.bytes.assign(response.body.begin(), response.body.end());
        } else {
            result.error = response.error;
        }
        done(std::move(result));
    });
}

void ContentReader::Poll() {
    if (queue_.empty()) {
        return;  // an idle frame allocates nothing
    }
    // Reads asked for by a callback below wait for the next frame.
    std::deque<Pending> batch;
    batch.swap(queue_);
    for (Pending& pending : batch) {
        pending.done(pending.path.empty() ? ContentReadResult{} : ReadWholeFile(pending.path));
    }
}

}  // namespace engine
