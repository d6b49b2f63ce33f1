#include "engine/net/FileDownloader.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "engine/net/CurlTransfer_private.h"

namespace engine {
namespace {

// The temporary file a download writes into.
struct PartFile {
    std::string path;
    int fd = -1;
    uint64_t bytes = 0;
    int write_errno = 0;  // set when a write failed

    ~PartFile() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

size_t WriteToPart(char* data, size_t size, size_t count, void* user) {
    auto& part = *static_cast<PartFile*>(user);
    size_t total = size * count;
    size_t done = 0;
    while (done < total) {
        ssize_t n = ::write(part.fd, data + done, total - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            part.write_errno = n < 0 ? errno : ENOSPC;
            return 0;  // libcurl stops the transfer with a write error
        }
        done += static_cast<size_t>(n);
    }
    part.bytes += total;
    return total;
}

// Creates "<destination>.part-<pid>-<n>", new and unique, with the permissions any new
// file gets (so the renamed file looks like one written in place).
bool OpenPartFile(const std::filesystem::path& destination, PartFile& part) {
    static std::atomic<uint64_t> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        part.path = destination.string() + ".part-" + std::to_string(::getpid()) + "-" +
                    std::to_string(counter.fetch_add(1));
        part.fd = ::open(part.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (part.fd >= 0 || errno != EEXIST) {
            return part.fd >= 0;
        }
    }
    return false;
}

std::string ErrnoText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

bool IsSuccess(CURL* curl, long status) {
    if (status >= 200 && status < 300) {
        return true;
    }
    const char* scheme = nullptr;
    curl_transfer::Curl().easy_getinfo(curl, CURLINFO_SCHEME, &scheme);
    return status == 0 && scheme && strcasecmp(scheme, "file") == 0;
}

}  // namespace

// libcurl and the handle wait for the first download.
FileDownloader::FileDownloader() = default;

FileDownloader::~FileDownloader() {
    if (curl_) {
        curl_transfer::Curl().easy_cleanup(curl_);
    }
}

DownloadResult FileDownloader::Download(const std::string& url,
                                        const std::filesystem::path& destination,
                                        const DownloadOptions& options) {
    DownloadResult result;
    if (!curl_) {
        std::string error;
        const curl_transfer::CurlApi* curl = curl_transfer::LoadCurl(error);
        curl_ = curl ? curl->easy_init() : nullptr;
        if (!curl_) {
            result.error = curl ? "cannot start the download (out of memory)" : error;
            return result;
        }
    }
    PartFile part;
    if (!OpenPartFile(destination, part)) {
        result.error = "cannot create a temporary file beside " + destination.string() + ": " +
                       ErrnoText(errno);
        return result;
    }

    CURL* curl = curl_;
    curl_transfer::TransferState state;
    // Reset before and after: the handle must not keep pointers to this call's locals.
    // Resetting keeps the open connections.
    struct ResetOnExit {
        CURL* curl;
        ~ResetOnExit() { curl_transfer::Curl().easy_reset(curl); }
    } reset_on_exit{curl};
    curl_transfer::Curl().easy_reset(curl);
    state.watch.cancel = options.cancel;
    curl_transfer::ApplyCommonOptions(curl, url, options, state);
    // An error status ends the transfer at once: its body is not wanted on disk.
    curl_transfer::Curl().easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_transfer::Curl().easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteToPart);
    curl_transfer::Curl().easy_setopt(curl, CURLOPT_WRITEDATA, &part);
    CURLcode code = curl_transfer::Curl().easy_perform(curl);
    curl_transfer::Curl().easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    result.bytes = part.bytes;

    if (code == CURLE_WRITE_ERROR && part.write_errno != 0) {
        result.error = "cannot write " + part.path + ": " + ErrnoText(part.write_errno);
    } else if (code == CURLE_HTTP_RETURNED_ERROR) {
        result.error = "HTTP " + std::to_string(result.status);
    } else if (code != CURLE_OK) {
        result.error = curl_transfer::DescribeFailure(code, state, options);
    } else if (!IsSuccess(curl, result.status)) {
        result.error = "HTTP " + std::to_string(result.status);
    } else if (::fsync(part.fd) != 0 || ::close(std::exchange(part.fd, -1)) != 0) {
        // A full disk may only show when the data is flushed.
        result.error = "cannot write " + part.path + ": " + ErrnoText(errno);
    } else {
        std::error_code error;
        std::filesystem::rename(part.path, destination, error);
        if (!error) {
            result.ok = true;
            return result;
        }
        result.error =
            "cannot rename " + part.path + " to " + destination.string() + ": " + error.message();
    }
    std::error_code ignored;  // already failing; the cause above is what matters
    std::filesystem::remove(part.path, ignored);
    return result;
}

bool FileDownloader::Blocks() {
    return true;
}

void FileDownloader::DownloadLater(const std::string& url, const std::filesystem::path& destination,
                                   const DownloadOptions& options,
                                   std::function<void(DownloadResult)> done) {
    DownloadResult result = Download(url, destination, options);
    if (done) {
        done(std::move(result));
    }
}

}  // namespace engine
