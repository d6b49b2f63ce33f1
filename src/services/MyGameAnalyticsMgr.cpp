/*
 * Builds JSON documents for events, leaderboard reads and score posts, encodes them into a query
 * and hands the finished URL to the host's HTTP function. Dot, GetRank and SetRank share that
 * path: CanSend, a document builder, EncodeQuery, then Send. The addresses, key and IV are public
 * and read on each call, so a replacement applies from the next request. Only a leaderboard reply
 * reaches a caller, through one stored callback guarded by alive_.
 */
#include "services/MyGameAnalyticsMgr.h"

#include <array>
#include <cstring>

#include "engine/crypto/Aes256Cbc.h"
#include "engine/crypto/Base64.h"
#include "engine/crypto/Guid.h"
#include "engine/log/Log.h"
#include "services/TextEncoding.h"

namespace {

using ordered_json = nlohmann::ordered_json;
using StringResult = engine::Outcome<std::string>;

// The dump has no indentation or line breaks, so the encrypted text stays short.
std::string Compact(const ordered_json& document) {
    // Texts from scripts may hold invalid UTF-8; replace it rather than fail the report.
    return document.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

// "%" and the byte in lower-case hex without leading zeros, for every byte value.
std::array<std::string, 256> MakeEscapes() {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::array<std::string, 256> escapes;
    for (int byte = 0; byte < 256; ++byte) {
        std::string& escape = escapes[byte];
        escape.push_back('%');
        // Byte 10 becomes "%a" and byte 65 becomes "%41"; the high digit is written only from 16
        // up.
        if (byte >= 16) {
            escape.push_back(kDigits[byte >> 4]);
        }
        escape.push_back(kDigits[byte & 0x0f]);
    }
    return escapes;
}

}  // namespace

MyGameAnalyticsMgr* MyGameAnalyticsMgr::instance = nullptr;

// The first address ends at "?" because Dot adds several named fields; the other two end in "q="
// and take the encoded document directly.
MyGameAnalyticsMgr::MyGameAnalyticsMgr(const AnalyticsConfig& config, AnalyticsHost host)
    : dotUrl(config.baseUrl + "/r?"),
      getRankUrl(config.baseUrl + "/gr?q="),
      setRankUrl(config.baseUrl + "/ur?q="),
      AesKey(config.aesKey),
      iv(config.iv),
      host_(std::move(host)) {}

// Tests only the address prefix and whether key and IV are empty; their lengths are not checked
// here.
std::vector<std::string> MyGameAnalyticsMgr::MissingSettings(const AnalyticsConfig& config) {
    std::vector<std::string> missing;
    if (!config.baseUrl.starts_with("http://") && !config.baseUrl.starts_with("https://")) {
        missing.push_back("service.host");
    }
    if (config.aesKey.empty()) {
        missing.push_back("analytics.aes_key");
    }
    if (config.iv.empty()) {
        missing.push_back("analytics.iv");
    }
    return missing;
}

void MyGameAnalyticsMgr::LogMissingSettings(const AnalyticsConfig& config) {
    std::string names;
    for (const std::string& name : MissingSettings(config)) {
        // The separator goes before every name but the first, as in "service.host, analytics.iv".
        names += (names.empty() ? "" : ", ") + name;
    }
    if (!names.empty()) {
        engine::Log::Warning("game service client: no " + names +
                             " in the settings; events, leaderboard reads and score posts are "
                             "not sent");
    }
}

bool MyGameAnalyticsMgr::CanSend(const std::string& url) const {
    // A full request address fits the baseUrl field because only its prefix is tested. The current
    // members are used, so values replaced by scripts count.
    return MissingSettings(AnalyticsConfig{url, AesKey, iv}).empty();
}

MyGameAnalyticsMgr::~MyGameAnalyticsMgr() {
    *alive_ = false;
    // Another object may have been published since; only this one's own entry is cleared.
    if (instance == this) {
        instance = nullptr;
    }
}

int MyGameAnalyticsMgr::GetVersion() const {
    return host_.getVersion ? host_.getVersion() : 0;
}

std::string MyGameAnalyticsMgr::Udid() const {
    return host_.getUdid ? host_.getUdid() : "";
}

int64_t MyGameAnalyticsMgr::GenerateIntID() {
    std::array<uint8_t, 16> bytes = engine::Guid::NewGuid().ToByteArray();
    uint64_t value = 0;
    // Reads the first eight bytes with byte 0 lowest: 01 02 followed by zeros gives 0x0201, or
    // 513. The top bit becomes the sign, so ids can be negative.
    for (int i = 7; i >= 0; --i) {
        value = (value << 8) | bytes[i];
    }
    return static_cast<int64_t>(value);
}

// Fields are sent in the order assigned here, since ordered_json keeps insertion order. Host
// functions that are not bound yield "" or 0.
ordered_json MyGameAnalyticsMgr::EventDocument(int type, const ordered_json& param) const {
    std::string udid = Udid();
    ordered_json user;
    user["uid"] = udid;
    user["ua"] = "";
    user["ip"] = host_.getIp ? host_.getIp() : "";
    user["gaid"] = udid;
    user["device"] = "ANDROID|" + host_.deviceName + "|" + host_.deviceModel;

    ordered_json document;
    // Sent as decimal text, so a reader that holds numbers as doubles does not round the 64-bit
    // id.
    document["_id"] = std::to_string(GenerateIntID());
    document["_game_id"] = kGameId;
    document["_type"] = type;
    document["_time"] = host_.unixNow ? host_.unixNow() : 0;
    document["_v"] = GetVersion();
    document["_user"] = std::move(user);
    document["_param"] = param;
    return document;
}

ordered_json MyGameAnalyticsMgr::RankReadDocument(int topnum) const {
    ordered_json document;
    document["game_id"] = kGameId;
    document["uid"] = Udid();
    document["topn"] = topnum;
    return document;
}

// `cenum` fills both "score" and "ce", and like `level` it goes out as a JSON string, not a
// number.
ordered_json MyGameAnalyticsMgr::ScorePostDocument(const std::string& cenum,
                                                   const std::string& level) const {
    ordered_json document;
    document["game_id"] = kGameId;
    document["uid"] = Udid();
    document["score"] = cenum;
    document["ce"] = cenum;
    document["level"] = level;
    return document;
}

StringResult MyGameAnalyticsMgr::EncodeQuery(const ordered_json& document) const {
    StringResult encrypted = Encrypt(Compact(document), AesKey);
    if (!encrypted.ok()) {
        return encrypted;
    }
    // Base64 can contain "+", "/" and "=", which have meanings of their own in a query, so it is
    // escaped before joining the URL.
    return StringResult::Ok(UrlEncode(encrypted.value()));
}

// Without a client the request is dropped and `onDone` is not called. The log line leaves out the
// URL.
void MyGameAnalyticsMgr::Send(const std::string& url, engine::HttpCallback onDone) {
    if (!host_.httpGet) {
        engine::Log::Error("MyGameAnalyticsMgr: no HTTP client bound; request dropped");
        return;
    }
    host_.httpGet(url, std::move(onDone));
}

StringResult MyGameAnalyticsMgr::Dot(int type, const ordered_json& param) {
    // An empty object is not null and is still sent.
    if (type <= 0 || param.is_null() || !CanSend(dotUrl)) {
        return StringResult::Ok("");
    }
    int version = GetVersion();
    StringResult query = EncodeQuery(EventDocument(type, param));
    if (!query.ok()) {
        return query;
    }
    // The version and game id travel in plain text here as well as inside the encrypted document,
    // giving "v=3&game_id=1003&q=..." for version 3.
    std::string url = dotUrl + "v=" + std::to_string(version) +
                      "&game_id=" + std::to_string(kGameId) + "&q=" + query.value();
    Send(url, nullptr);
    return StringResult::Ok(std::move(url));
}

void MyGameAnalyticsMgr::SdkDot(const std::string& eventName,
                                const std::vector<AnalyticsParameter>& parameters) {
    // This path skips CanSend, so named events are forwarded even when the game service is not
    // configured.
    if (parameters.empty() || host_.analyticsSdk == nullptr) {
        return;
    }
    host_.analyticsSdk->LogEvent(eventName, parameters);
}

StringResult MyGameAnalyticsMgr::GetRank(int topnum, TextCallback callback) {
    if (!CanSend(getRankUrl)) {
        return StringResult::Ok("");
    }
    // Stored before Send, so a completion that runs at once already finds it.
    GetRankCallBack = std::move(callback);
    StringResult query = EncodeQuery(RankReadDocument(topnum));
    if (!query.ok()) {
        return query;
    }
    std::string url = getRankUrl + query.value();
    // The lambda captures `this`, which may be gone when the reply comes. The weak pointer lets it
    // find out before touching a member.
    std::weak_ptr<bool> alive = alive_;
    Send(url, [this, alive](const engine::HttpResponse& result) {
        auto living = alive.lock();
        if (!living || !*living) {
            return;
        }
        // A failure is only logged; the callback below still runs, so its owner is not left
        // waiting.
        if (!result.ok) {
            engine::Log::Warning("GetRank: request failed (status " +
                                 std::to_string(result.status) + "): " + result.error);
        }
        if (!GetRankCallBack) {
            return;
        }
        // Cleared before the call, so a callback that reads the board again keeps its
        // new callback.
        TextCallback callback = std::move(GetRankCallBack);
        // A moved-from std::function has an unspecified state, so it is emptied explicitly;
        // HasRankCallback depends on that.
        GetRankCallBack = nullptr;
        callback(result.body);
    });
    return StringResult::Ok(std::move(url));
}

// The returned URL says that the post was handed to Send, not that the service accepted the score.
StringResult MyGameAnalyticsMgr::SetRank(const std::string& cenum, const std::string& level) {
    if (!CanSend(setRankUrl)) {
        return StringResult::Ok("");
    }
    StringResult query = EncodeQuery(ScorePostDocument(cenum, level));
    if (!query.ok()) {
        return query;
    }
    std::string url = setRankUrl + query.value();
    Send(url, [](const engine::HttpResponse&) { engine::Log::Info("成功"); });
    return StringResult::Ok(std::move(url));
}

// The key is the caller's choice but the IV is the current member, so Decrypt needs the same IV
// still in place.
StringResult MyGameAnalyticsMgr::Encrypt(const std::string& encryptStr,
                                         const std::string& key) const {
    StringResult cipher = engine::Aes256Cbc::Encrypt(encryptStr, key, iv);
    if (!cipher.ok()) {
        return cipher;
    }
    return StringResult::Ok(engine::Base64::Encode(cipher.value()));
}

StringResult MyGameAnalyticsMgr::Decrypt(const std::string& decryptStr,
                                         const std::string& key) const {
    // Undoes Encrypt in reverse order. Percent-encoding is not removed here, so the input must be
    // plain Base64.
    StringResult cipher = engine::Base64::Decode(decryptStr);
    if (!cipher.ok()) {
        return cipher;
    }
    StringResult plain = engine::Aes256Cbc::Decrypt(cipher.value(), key, iv);
    if (!plain.ok()) {
        return plain;
    }
    return StringResult::Ok(*TextEncoding::Decode("utf-8", plain.value()));
}

std::string MyGameAnalyticsMgr::UrlEncode(const std::string& str) {
    static const std::array<std::string, 256> kEscapes = MakeEscapes();
    std::string out;
    // Three characters per byte is the longest escape, so the string never grows while filling.
    out.reserve(str.size() * 3);
    for (char c : str) {
        // A plain char may be signed: byte 0xE6 would index at -26 without the cast.
        out += kEscapes[static_cast<unsigned char>(c)];
    }
    return out;
}

StringResult MyGameAnalyticsMgr::EncodeBase64(const std::string& code_type,
                                              const std::string& code) {
    // The text is first converted to the named encoding, so the same text can give different
    // Base64 under another name.
    std::optional<std::string> bytes = TextEncoding::Encode(code_type, code);
    if (!bytes) {
        return StringResult::Fail("EncodeBase64: unknown encoding \"" + code_type + "\"");
    }
    return StringResult::Ok(engine::Base64::Encode(*bytes));
}

StringResult MyGameAnalyticsMgr::DecodeBase64(const std::string& code_type,
                                              const std::string& code) {
    // Base64 is decoded before the encoding name is looked at, so malformed input fails even when
    // the name is unknown too.
    StringResult bytes = engine::Base64::Decode(code);
    if (!bytes.ok()) {
        return StringResult::Fail("DecodeBase64: " + bytes.error());
    }
    std::optional<std::string> text = TextEncoding::Decode(code_type, bytes.value());
    return StringResult::Ok(text ? *text : code);
}
