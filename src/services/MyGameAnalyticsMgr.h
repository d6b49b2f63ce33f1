#pragma once
// Client of the game's own service: numbered event reports, leaderboard reads and score
// posts. Every request is one GET whose query is compact JSON, AES-CBC encrypted, Base64
// and then percent-encoded byte by byte. Also forwards named events to the analytics SDK.
//
// All calls come from the main thread; HTTP completions arrive on it too.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Outcome.h"
#include "engine/net/HttpClient.h"
#include "services/AnalyticsSdk.h"

// Settings of the game service. The key and IV are secrets shared with the service:
// never log them.
struct AnalyticsConfig {
    std::string baseUrl;  // scheme and host, no trailing "/"
    std::string aesKey;   // 32 characters; its bytes are the AES-256 key
    std::string iv;       // 16 characters; its bytes are the IV
};

// Sends "GET" for `url` as given, completed on the main thread. `onDone` may be empty
// when the reply is not wanted. The application binds it to the engine's HTTP client.
using HttpGet = std::function<void(const std::string& url, engine::HttpCallback onDone)>;

// What the client needs from the rest of the game, bound by the application.
struct AnalyticsHost {
    HttpGet httpGet;
    std::function<int()> getVersion;       // GameManager.GetGameVersion
    std::function<std::string()> getUdid;  // GameTools.GetUdid
    std::function<std::string()> getIp;    // GameTools.GetIP(IPv4), empty when none
    std::function<int32_t()> unixNow;      // ConvertDateTimeInt of the current time
    std::string deviceName;                // as the operating system reports it
    std::string deviceModel;
    AnalyticsSdk* analyticsSdk = nullptr;  // not owned; may be absent
};

using TextCallback = std::function<void(const std::string&)>;

class MyGameAnalyticsMgr {
public:
    static constexpr int kGameId = 1003;

    MyGameAnalyticsMgr(const AnalyticsConfig& config, AnalyticsHost host);
    ~MyGameAnalyticsMgr();
    MyGameAnalyticsMgr(const MyGameAnalyticsMgr&) = delete;
    MyGameAnalyticsMgr& operator=(const MyGameAnalyticsMgr&) = delete;

    // Sends one event report. A type of 0 or less, a null `param` or a missing setting
    // sends nothing (the result is then ok with an empty URL). Otherwise the result holds the URL
    // sent, or the encryption error.
    engine::Outcome<std::string> Dot(int type, const nlohmann::ordered_json& param);
    void SdkDot(const std::string& eventName, const std::vector<AnalyticsParameter>& parameters);
    // Reads the top `topnum` entries; `callback` (replacing any pending one, which is then
    // never called) receives the reply body, or "" when no response arrived.
    engine::Outcome<std::string> GetRank(int topnum, TextCallback callback);
    engine::Outcome<std::string> SetRank(const std::string& cenum, const std::string& level);

    // AES-CBC/PKCS#7 with the bytes of `key` and of `iv`, as Base64.
    engine::Outcome<std::string> Encrypt(const std::string& encryptStr,
                                         const std::string& key) const;
    engine::Outcome<std::string> Decrypt(const std::string& decryptStr,
                                         const std::string& key) const;
    static std::string UrlEncode(const std::string& str);
    // Fails only for an unknown encoding name.
    static engine::Outcome<std::string> EncodeBase64(const std::string& code_type,
                                                     const std::string& code);
    // Fails on malformed Base64; an unknown encoding name gives `code` back unchanged.
    static engine::Outcome<std::string> DecodeBase64(const std::string& code_type,
                                                     const std::string& code);
    static int64_t GenerateIntID();
    int GetVersion() const;

    // The documents as sent, before encryption.
    nlohmann::ordered_json EventDocument(int type, const nlohmann::ordered_json& param) const;
    nlohmann::ordered_json RankReadDocument(int topnum) const;
    nlohmann::ordered_json ScorePostDocument(const std::string& cenum,
                                             const std::string& level) const;
    // Compact JSON, encrypted with `AesKey`, Base64, percent-encoded.
    engine::Outcome<std::string> EncodeQuery(const nlohmann::ordered_json& document) const;

    bool HasRankCallback() const { return static_cast<bool>(GetRankCallBack); }

    // The settings of `config` that are missing: "service.host" (no web address),
    // "analytics.aes_key", "analytics.iv". Without them no request is sent.
    static std::vector<std::string> MissingSettings(const AnalyticsConfig& config);
    // One warning naming what MissingSettings() finds; nothing when all are there. The
    // services say it once at start-up, so that requests can fail quietly afterwards.
    static void LogMissingSettings(const AnalyticsConfig& config);

    // The singleton the scripts reach, published by its owner; cleared when it goes.
    static MyGameAnalyticsMgr* instance;

    // The scripts may read and replace these.
    std::string dotUrl;
    std::string getRankUrl;
    std::string setRankUrl;
    std::string AesKey;
    std::string iv;

private:
    // False while the address, key or IV is empty: the request is then not sent and
    // raises nothing (it was said once at start-up).
    bool CanSend(const std::string& url) const;
    void Send(const std::string& url, engine::HttpCallback onDone);
    std::string Udid() const;

    AnalyticsHost host_;
    TextCallback GetRankCallBack;
    // Completions may outlive this object inside the HTTP client; they check this first.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
