#pragma once
// Reads a whole file of packaged content by one call that completes later. A plain path
// is read as a file in the next Poll (the next frame); an address with a scheme
// ("jar:file://..." inside an Android package, "http://...") goes through the web
// request client. Either way the callback runs on the main thread, never inside Read.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class HttpClient;

struct ContentReadResult {
    bool ok = false;
    std::vector<uint8_t> bytes;  // the whole file when ok
    std::string error;           // why not, when not ok
};

class ContentReader {
public:
    using Done = std::function<void(ContentReadResult)>;

    // `http` (may be null when only plain paths are read) must outlive the reader.
    explicit ContentReader(HttpClient* http = nullptr) : http_(http) {}

    void Read(const std::string& address, Done done);
    // Completes the file reads asked for before this call; the engine calls it once per
    // frame. Web requests complete in the client's own Poll.
    void Poll();

    // True for "scheme:..." addresses (letters, digits, "+-." before the colon).
    static bool HasScheme(const std::string& address);

private:
    struct Pending {
        std::string path;
        Done done;
    };
    HttpClient* http_;
    std::deque<Pending> queue_;
};

}  // namespace engine
