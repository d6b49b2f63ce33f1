#pragma once
// Blocking downloads to a file, for a worker thread (libcurl easy). The body goes to a
// temporary file beside the destination, which is renamed into place only when the
// transfer completed with a 2xx status; on any failure the temporary file is removed,
// the destination is left as it was, and the result says why.
//
// One downloader per thread; it keeps its connections open between downloads.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/net/TransferOptions.h"

namespace engine {

struct DownloadOptions : TransferOptions {
    // When set, raising the flag (from any thread) stops the download within about a
    // second; the result is "cancelled".
    const std::atomic<bool>* cancel = nullptr;
};

struct DownloadResult {
    // The file is complete at the destination.
    bool ok = false;
    // The final HTTP status (after redirects); 0 when no reply arrived, and for file://.
    long status = 0;
    // Empty when ok; otherwise why: "HTTP 404", "cannot write ...: No space left on device".
    std::string error;
    // Body bytes received (all of them written to the destination when ok).
    uint64_t bytes = 0;
};

class FileDownloader {
public:
    FileDownloader();
    ~FileDownloader();
    FileDownloader(const FileDownloader&) = delete;
    FileDownloader& operator=(const FileDownloader&) = delete;

    // Downloads `url` (sent exactly as given) to `destination`, whose folder must exist.
    // file:// URLs succeed on a complete read, as they have no status.
    DownloadResult Download(const std::string& url, const std::filesystem::path& destination,
                            const DownloadOptions& options = {});

    // Whether Download blocks (and so wants a worker thread). Where it does not, downloads
    // go through DownloadLater on the caller's thread.
    static bool Blocks();
    // Starts the download and calls `done` once, on this thread, when it is over: later,
    // between frames, where downloads do not block; possibly at once otherwise. `done` may
    // run after the downloader has gone, so it guards what it touches.
    void DownloadLater(const std::string& url, const std::filesystem::path& destination,
                       const DownloadOptions& options, std::function<void(DownloadResult)> done);

private:
    void* curl_ = nullptr;  // CURL*, kept out of this header
};

}  // namespace engine
