// engine::FileDownloader for the browser. There is one thread, so nothing may block: each
// download is one asynchronous fetch of the page's, whose completion arrives between
// frames. The body is written to a temporary file beside the destination and renamed into
// place only after a 2xx reply, as on the desktop. file:// addresses copy from the virtual
// file system.

#include <emscripten/fetch.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "engine/net/FileDownloader.h"

namespace engine {
namespace {

// What a download still needs once DownloadLater has returned. It travels through the fetch as
// userData, and Completed takes it back and frees it.
struct Flight {
    std::filesystem::path destination;
    std::function<void(DownloadResult)> done;
};

// Writes to a sibling name first, so the destination never holds half a body: for "a.zip" the
// bytes go to "a.zip.part", which then takes the final name.
DownloadResult WriteBody(const std::filesystem::path& destination, const char* data,
                         uint64_t size) {
    DownloadResult result;
    std::filesystem::path part = destination;
    part += ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(data, static_cast<std::streamsize>(size));
        // Closing flushes what is still buffered, so a late write error shows in the stream state
        // tested next.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(part, ignored);
            result.error = "cannot write " + part.string();
            return result;
        }
    }
    std::error_code ec;
    std::filesystem::rename(part, destination, ec);
    if (ec) {
        std::filesystem::remove(part, ec);
        result.error = "cannot write " + destination.string() + ": " + ec.message();
        return result;
    }
    result.ok = true;
    result.bytes = size;
    return result;
}

// Serves as both the success and the error handler, so the status decides: 2xx writes the body, 0
// means no answer came, and the rest becomes an "HTTP 404" style error.
void Completed(emscripten_fetch_t* fetch) {
    std::unique_ptr<Flight> flight(static_cast<Flight*>(fetch->userData));
    DownloadResult result;
    result.status = fetch->status;
    if (fetch->status >= 200 && fetch->status < 300) {
        result = WriteBody(flight->destination, fetch->data, fetch->numBytes);
        // WriteBody returns a fresh result, so the status is put back; a failed write thus still
        // reports the server's 2xx.
        result.status = fetch->status;
    } else if (fetch->status == 0) {
        result.error = "no reply (offline, refused or not allowed)";
    } else {
        result.error = "HTTP " + std::to_string(fetch->status);
    }
    // Closing frees the body, so it must follow WriteBody. It comes before the callback, which
    // needs only the result.
    emscripten_fetch_close(fetch);
    if (flight->done) {
        flight->done(std::move(result));
    }
}

}  // namespace

FileDownloader::FileDownloader() = default;
FileDownloader::~FileDownloader() = default;

bool FileDownloader::Blocks() {
    return false;
}

DownloadResult FileDownloader::Download(const std::string& url,
                                        const std::filesystem::path& destination,
                                        const DownloadOptions&) {
    DownloadResult result;
    if (url.rfind("file://", 0) != 0) {
        result.error = "blocking downloads are not available in the browser: " + url;
        return result;
    }
    const std::filesystem::path source = url.substr(7);
    std::filesystem::path part = destination;
    part += ".part";
    std::error_code ec;
    std::filesystem::copy_file(source, part, std::filesystem::copy_options::overwrite_existing, ec);
    if (!ec) {
        // Shares the error code with the copy, so a failure in either step skips the rename.
        result.bytes = std::filesystem::file_size(part, ec);
    }
    if (!ec) {
        std::filesystem::rename(part, destination, ec);
    }
    if (ec) {
        std::filesystem::remove(part, ec);
        result.error = "cannot copy " + source.string() + ": " + ec.message();
        return result;
    }
    result.ok = true;
    return result;
}

void FileDownloader::DownloadLater(const std::string& url, const std::filesystem::path& destination,
                                   const DownloadOptions& options,
                                   std::function<void(DownloadResult)> done) {
    // A local copy finishes here, so the callback runs before DownloadLater returns; for a fetch
    // it runs later, from Completed.
    if (url.rfind("file://", 0) == 0) {
        DownloadResult result = Download(url, destination, options);
        if (done) {
            done(std::move(result));
        }
        return;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(options.total_timeout.count());
    auto flight = std::make_unique<Flight>(Flight{destination, std::move(done)});
    attr.userData = flight.get();
    attr.onsuccess = &Completed;
    attr.onerror = &Completed;
    // From here the fetch owns the flight. If it cannot start, the raw pointer is wrapped again
    // below, so the flight is freed and the caller still hears of the failure.
    Flight* started = flight.release();
    if (!emscripten_fetch(&attr, url.c_str())) {
        std::unique_ptr<Flight> failed(started);
        DownloadResult result;
        result.error = "cannot start the fetch of " + url;
        if (failed->done) {
            failed->done(std::move(result));
        }
    }
}

}  // namespace engine
