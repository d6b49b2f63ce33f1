#pragma once
// Time-outs shared by HTTP requests (HttpClient) and file downloads (FileDownloader).

#include <chrono>

namespace engine {

// Every transfer verifies TLS peers and host names; nothing here can switch that off.
struct TransferOptions {
    // Time allowed to resolve the host and connect (TLS handshake included).
    // Zero leaves libcurl's own limit of 300 s.
    std::chrono::milliseconds connect_timeout{15'000};
    // The transfer fails when no byte moves for this long (from the start of the request,
    // and again after every byte). Zero switches the check off.
    std::chrono::milliseconds no_progress_timeout{30'000};
    // The whole transfer, connecting included. Zero means no limit.
    std::chrono::milliseconds total_timeout{600'000};
};

}  // namespace engine
