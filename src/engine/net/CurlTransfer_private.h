#pragma once
// What HttpClient and FileDownloader share: libcurl, loaded on first use, the options
// every transfer gets, the no-progress watch and the wording of failures.

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <string>

#include "engine/net/TransferOptions.h"

namespace engine::curl_transfer {

// The libcurl functions the transfers call. libcurl and its many dependencies (TLS,
// name look-up, compression, ...) are loaded at the first transfer, not at the start: a
// run that never goes online maps none of them.
struct CurlApi {
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_reset) easy_reset = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
};

// Loads and starts libcurl once per process, safe from any thread; null, with why in
// `error`, when it cannot be loaded.
const CurlApi* LoadCurl(std::string& error);

// The loaded functions: only once LoadCurl has succeeded (a handle exists).
const CurlApi& Curl();

// Watches one transfer from libcurl's progress callback: fails it when no byte has moved
// for the no-progress time-out, or when the cancel flag is raised.
struct ProgressWatch {
    std::chrono::milliseconds no_progress_timeout{0};
    const std::atomic<bool>* cancel = nullptr;
    std::chrono::steady_clock::time_point last_progress;
    curl_off_t last_received = -1;
    curl_off_t last_sent = -1;
    bool stalled = false;
    bool cancelled = false;
};

// The state libcurl writes into while a transfer runs; must outlive the transfer.
struct TransferState {
    ProgressWatch watch;
    char error_buffer[CURL_ERROR_SIZE] = {};
};

// Sets the URL (sent exactly as given: no dot-segment removal; in a file:// URL, spaces
// and control characters are escaped so that plain local paths work), GET, the allowed
// protocols (http, https, file; redirects to http and https only), TLS verification of
// peer and host, the time-outs, and the progress watch writing into `state`.
void ApplyCommonOptions(CURL* curl, const std::string& url, const TransferOptions& options,
                        TransferState& state);

// Why a transfer that ended with `code` failed, in words.
std::string DescribeFailure(CURLcode code, const TransferState& state,
                            const TransferOptions& options);

}  // namespace engine::curl_transfer
