/*
 * Binds libcurl at run time and gives each transfer the same options, stall watch and error
 * wording. LoadCurl must succeed first, since the rest reaches libcurl through the table it fills.
 * ApplyCommonOptions then ties a handle to a TransferState; while the transfer runs, OnProgress
 * notes there why it stopped it, and DescribeFailure reads that afterwards.
 */
#include "engine/net/CurlTransfer_private.h"

#include "engine/core/SharedLibrary.h"

#include <cctype>
#include <string_view>

namespace engine::curl_transfer {
namespace {

int OnProgress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
    auto& watch = *static_cast<ProgressWatch*>(user);
    // A non-zero return makes libcurl abort with a code that only says a callback did it, so the
    // flag is set first to keep the real reason.
    if (watch.cancel && watch.cancel->load(std::memory_order_relaxed)) {
        watch.cancelled = true;
        return 1;
    }
    auto now = std::chrono::steady_clock::now();
    // Bytes in either direction count as progress. The counters start at -1, so the first call
    // lands here even at 0 bytes and restarts the clock.
    if (received != watch.last_received || sent != watch.last_sent) {
        watch.last_received = received;
        watch.last_sent = sent;
        watch.last_progress = now;
        return 0;
    }
    // A time-out of zero turns the stall check off.
    if (watch.no_progress_timeout.count() > 0 &&
        now - watch.last_progress >= watch.no_progress_timeout) {
        watch.stalled = true;
        return 1;
    }
    return 0;
}

std::string Milliseconds(std::chrono::milliseconds duration) {
    return std::to_string(duration.count()) + " ms";
}

bool IsFileUrl(const std::string& url) {
    static constexpr std::string_view kScheme = "file:";
    if (url.size() < kScheme.size()) {
        return false;
    }
    for (size_t i = 0; i < kScheme.size(); ++i) {
        // Schemes ignore case, so "FILE:" matches too. The cast is needed because tolower is
        // undefined for a negative char.
        if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) {
            return false;
        }
    }
    return true;
}

// A local path with spaces is a common file URL that libcurl refuses as malformed; the
// bytes it refuses are escaped (libcurl decodes them again for file://).
std::string EscapeFileUrl(const std::string& url) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(url.size());
    for (char c : url) {
        // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as negative and be escaped. A
        // space, 0x20, becomes "%20" from its halves 2 and 0. An existing '%' is left alone, so
        // escaped text is not escaped twice.
        auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0xf];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

struct LoadedCurl {
    CurlApi api;
    std::string error;  // empty when loaded
};

// Loaded once and never unloaded: transfers on any thread may use it until exit.
const LoadedCurl& Loaded() {
    // A static local is initialised once even when threads race to it. A failure is kept as well:
    // later calls get the same error without a new attempt.
    static const LoadedCurl loaded = [] {
        LoadedCurl result;
        SharedLibrary library("libcurl.so.4", "libcurl");
        if (!library.opened()) {
            result.error = library.error();
            return result;
        }
        CurlApi& a = result.api;
        auto bind = [&library](auto*& function, const char* name) { library.Bind(function, name); };
        bind(a.global_init, "curl_global_init");
        bind(a.easy_init, "curl_easy_init");
        bind(a.easy_setopt, "curl_easy_setopt");
        bind(a.easy_perform, "curl_easy_perform");
        bind(a.easy_getinfo, "curl_easy_getinfo");
        bind(a.easy_reset, "curl_easy_reset");
        bind(a.easy_cleanup, "curl_easy_cleanup");
        bind(a.easy_strerror, "curl_easy_strerror");
        bind(a.multi_init, "curl_multi_init");
        bind(a.multi_add_handle, "curl_multi_add_handle");
        bind(a.multi_remove_handle, "curl_multi_remove_handle");
        bind(a.multi_perform, "curl_multi_perform");
        bind(a.multi_info_read, "curl_multi_info_read");
        bind(a.multi_cleanup, "curl_multi_cleanup");
        result.error = library.error();
        // The error is tested first because global_init may be null when loading or binding
        // failed.
        if (result.error.empty() && a.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            result.error = "libcurl cannot start";
        }
        // All or nothing: after any error the table is emptied, so no half-bound set of functions
        // is left.
        if (!result.error.empty()) {
            result.api = CurlApi{};
        }
        return result;
    }();
    return loaded;
}

}  // namespace

// Overwrites `error` in both cases, leaving it empty on success. The pointer refers to the static
// table, so callers may keep it.
const CurlApi* LoadCurl(std::string& error) {
    const LoadedCurl& loaded = Loaded();
    error = loaded.error;
    return loaded.error.empty() ? &loaded.api : nullptr;
}

const CurlApi& Curl() {
    return Loaded().api;
}

// Does not touch watch.cancel, which the caller sets if it wants one. libcurl keeps pointers into
// `state`, so it must not move while the handle can use it. easy_setopt is variadic and converts
// nothing, hence the L suffixes and the casts to long.
void ApplyCommonOptions(CURL* curl, const std::string& url, const TransferOptions& options,
                        TransferState& state) {
    // libcurl copies the text, so the temporary is enough.
    Curl().easy_setopt(curl, CURLOPT_URL,
                       IsFileUrl(url) ? EscapeFileUrl(url).c_str() : url.c_str());
    Curl().easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    Curl().easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    Curl().easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // Narrower than the list above: a server must not be able to redirect a transfer to a local
    // file.
    Curl().easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    Curl().easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    Curl().easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    Curl().easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 demands that the certificate matches the host name.
    Curl().easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Signals cannot interrupt a transfer on a worker thread; the threaded resolver
    // keeps name look-ups from blocking without them.
    Curl().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                       static_cast<long>(options.connect_timeout.count()));
    // libcurl takes 0 here as no limit on the whole transfer, but a connect time-out of 0 as its
    // own default.
    Curl().easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(options.total_timeout.count()));
    Curl().easy_setopt(curl, CURLOPT_ERRORBUFFER, state.error_buffer);
    // DescribeFailure takes an empty buffer to mean that libcurl left no details, so old text must
    // not remain.
    state.error_buffer[0] = '\0';

    state.watch.no_progress_timeout = options.no_progress_timeout;
    state.watch.last_progress = std::chrono::steady_clock::now();
    state.watch.last_received = -1;
    state.watch.last_sent = -1;
    state.watch.stalled = false;
    state.watch.cancelled = false;
    // Progress callbacks are off by default; without this OnProgress would not run, and neither
    // stalls nor cancelling would be noticed.
    Curl().easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    Curl().easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    Curl().easy_setopt(curl, CURLOPT_XFERINFODATA, &state.watch);
}

std::string DescribeFailure(CURLcode code, const TransferState& state,
                            const TransferOptions& options) {
    // The flags come before the code, which for both cases is the same callback abort. A stall
    // with a 5000 ms limit reads "no-progress time-out: no data for 5000 ms".
    if (state.watch.cancelled) {
        return "cancelled";
    }
    if (state.watch.stalled) {
        return "no-progress time-out: no data for " + Milliseconds(options.no_progress_timeout);
    }
    std::string detail = state.error_buffer[0] ? state.error_buffer : Curl().easy_strerror(code);
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return "time-out: " + detail;
        case CURLE_PARTIAL_FILE:
            return "reply cut short: " + detail;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CONNECT_ERROR:
            return "TLS failure: " + detail;
        default:
            return detail;
    }
}

}  // namespace engine::curl_transfer
