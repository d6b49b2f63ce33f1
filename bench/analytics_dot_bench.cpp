// Dot end to end (document, encrypt, Base64, percent-encode) against the same steps
// written directly on nlohmann-json and OpenSSL, in the same run; prints the ratio.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "BenchReport.h"
#include "services/MyGameAnalyticsMgr.h"

namespace {

// The 32 characters are used as raw bytes, not decoded from hex, so they fill the 32-byte key of
// AES-256. kIv likewise supplies the 16 bytes of one AES block. DirectDot passes both to OpenSSL
// without a length, so a shorter string would be read past its end.
const std::string kKey = "0123456789abcdef0123456789abcdef";
const std::string kIv = "abcdefghijklmnop";
const std::string kBase = "http://127.0.0.1:8080";
const std::string kUdid = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

nlohmann::ordered_json Param() {
    nlohmann::ordered_json param;
    param["level"] = 12;
    param["skill"] = "Gempower";
    param["hp"] = 3400;
    return param;
}

void BM_Dot(benchmark::State& state) {
    size_t sentBytes = 0;
    AnalyticsHost host;
    // The stub only adds up URL lengths and drops the callback, so no network time enters the
    // measurement.
    host.httpGet = [&](const std::string& url, engine::HttpCallback) { sentBytes += url.size(); };
    // These fixed answers repeat the literals in DirectDot, such as 6 for "_v" and 1700000000 for
    // "_time". Change both places together, or the two sides work on different data.
    host.getVersion = [] { return 6; };
    host.getUdid = [] { return kUdid; };
    host.getIp = [] { return std::string("192.168.1.7"); };
    host.unixNow = [] { return 1700000000; };
    host.deviceName = "desk";
    host.deviceModel = "PC x64";
    MyGameAnalyticsMgr mgr(AnalyticsConfig{kBase, kKey, kIv}, host);
    nlohmann::ordered_json param = Param();
    for (auto _ : state) {
        auto sent = mgr.Dot(7, param);
        benchmark::DoNotOptimize(sent);
    }
    benchmark::DoNotOptimize(sentBytes);
}

std::string DirectDot(const nlohmann::ordered_json& param) {
    unsigned char guid[16];
    RAND_bytes(guid, sizeof(guid));
    // Keeps the low four bits of byte 7 and sets the high four to 4, so 0xa7 becomes 0x47. On a
    // little-endian machine this is the top byte of id, which makes id positive and its decimal
    // text 19 digits long.
    guid[7] = static_cast<unsigned char>((guid[7] & 0x0f) | 0x40);
    int64_t id = 0;
    std::memcpy(&id, guid, sizeof(id));

    // ordered_json keeps insertion order, so dump() writes the keys in the order they are assigned
    // here.
    nlohmann::ordered_json user;
    user["uid"] = kUdid;
    user["ua"] = "";
    user["ip"] = "192.168.1.7";
    user["gaid"] = kUdid;
    user["device"] = "ANDROID|desk|PC x64";
    nlohmann::ordered_json document;
    document["_id"] = std::to_string(id);
    document["_game_id"] = 1003;
    document["_type"] = 7;
    document["_time"] = 1700000000;
    document["_v"] = 6;
    document["_user"] = std::move(user);
    document["_param"] = param;
    std::string text = document.dump();

    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            EVP_CIPHER_CTX_free);
    // CBC padding adds 1 to 16 bytes, so 16 spare bytes are enough: 300 bytes of text become 304,
    // and 304 become 320.
    std::string cipher(text.size() + 16, '\0');
    auto* out = reinterpret_cast<unsigned char*>(cipher.data());
    int written = 0;
    int last = 0;
    EVP_EncryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr,
                       reinterpret_cast<const unsigned char*>(kKey.data()),
                       reinterpret_cast<const unsigned char*>(kIv.data()));
    EVP_EncryptUpdate(context.get(), out, &written,
                      reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<int>(text.size()));
    // The final call writes the padded last block, so it must start where the update stopped. The
    // real size is the sum of the two counts.
    EVP_EncryptFinal_ex(context.get(), out + written, &last);
    cipher.resize(static_cast<size_t>(written + last));

    // Base64 turns every started group of 3 bytes into 4 characters, and EVP_EncodeBlock adds a
    // terminating zero, hence the + 1. For 304 bytes that is 4 * 102 + 1 = 409; the resize to the
    // returned 408 drops the zero.
    std::string base64(4 * ((cipher.size() + 2) / 3) + 1, '\0');
    int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()),
                                 reinterpret_cast<const unsigned char*>(cipher.data()),
                                 static_cast<int>(cipher.size()));
    base64.resize(static_cast<size_t>(length));

    static constexpr char kDigits[] = "0123456789abcdef";
    std::string url = kBase + "/r?v=6&game_id=1003&q=";
    // One Base64 character becomes three in the URL, so this single reservation covers the loop:
    // 408 characters need 1224.
    url.reserve(url.size() + base64.size() * 3);
    for (unsigned char c : base64) {
        url.push_back('%');
        url.push_back(kDigits[c >> 4]);  // Base64 characters are all two digits
        url.push_back(kDigits[c & 0x0f]);
    }
    return url;
}

void BM_DirectOpenSsl(benchmark::State& state) {
    // Built before the loop, as in BM_Dot, so making the parameters is timed on neither side.
    nlohmann::ordered_json param = Param();
    for (auto _ : state) {
        std::string url = DirectDot(param);
        benchmark::DoNotOptimize(url);
    }
}

BENCHMARK(BM_Dot);
BENCHMARK(BM_DirectOpenSsl);

// Keeps each benchmark's time per iteration so main can print the ratio.
}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must match the registered functions. Time() gives 0 for one that was filtered out,
    // and PrintFigure then prints nothing. "ns" is right only while both benchmarks keep the
    // default time unit.
    bench::PrintFigure({"MyGameAnalyticsMgr.Dot, document to URL", "Dot", reporter.Time("BM_Dot"),
                        "direct OpenSSL steps", reporter.Time("BM_DirectOpenSsl"), "ns", 1.3, ""});
    benchmark::Shutdown();
    return 0;
}
