// engine::FileDownloader for the browser. A blocking download needs a thread to block,
// and the browser build has one thread only: file:// copies work, anything else fails
// with a clear reason, and the caller goes on as after any failed download.

#include <filesystem>
#include <system_error>

#include "engine/net/FileDownloader.h"

namespace engine {

FileDownloader::FileDownloader() = default;
FileDownloader::~FileDownloader() = default;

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

}  // namespace engine
