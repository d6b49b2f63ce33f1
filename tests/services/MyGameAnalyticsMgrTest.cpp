/*
 * Checks the analytics and ranking client from the query it sends to the way a reply comes back to
 * the caller. Tests built on AnalyticsTest send real requests to a local service, with TestHttp
 * holding the completions until Pump(). Those about reply order use HeldHttp, which sends nothing
 * and lets the test run completions by hand. Encrypted queries are opened with the openssl command
 * line, so the client's encryption is not judged by its own decryption. The client must be
 * destroyed before the HTTP helper it was given, because the bound functions point back to it.
 */
#include "services/MyGameAnalyticsMgr.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "engine/log/Log.h"
#include "services/FileAnalyticsSdk.h"
#include "services/LocalGameService.h"
#include "support/OpensslCli.h"
#include "support/TempDir.h"

namespace {

using ordered_json = nlohmann::ordered_json;

// The key is 32 bytes and the IV 16. The length matters: the codec test below expects keys of 5
// and 31 bytes to be refused.
const std::string kKey = "0123456789abcdef0123456789abcdef";
const std::string kIv = "abcdefghijklmnop";

using servicetest::Keys;
using servicetest::LocalService;

// Decrypts a percent-encoded query with the openssl command line and parses it.
ordered_json DecryptQuery(const std::string& encoded, std::string* compactText = nullptr) {
    // The raw text is handed back on request because parsing loses the spacing, which one test
    // checks. The ordered JSON type keeps members as they were sent, so their order can be
    // compared too.
    std::string text = servicetest::DecryptQueryText(encoded, kKey, kIv);
    if (compactText != nullptr) {
        *compactText = text;
    }
    return ordered_json::parse(text);
}

// Sends each GET for real and holds its completion until Pump(), as the frame loop would.
class TestHttp {
public:
    // The function captures this, so the TestHttp must outlive the client that holds it.
    HttpGet Bind() {
        return [this](const std::string& url, engine::HttpCallback onDone) {
            sent.push_back(url);
            engine::HttpResponse result;
            std::string rest = url.substr(url.find("//") + 2);
            std::string hostPort = rest.substr(0, rest.find('/'));
            httplib::Client client("http://" + hostPort);
            // The query arrives already percent-encoded; encoding it again would change the target
            // that the tests compare.
            client.set_url_encode(false);
            client.set_connection_timeout(2);
            client.set_read_timeout(2);
            // The request blocks until it is answered, so the service has recorded it by the time
            // the client's method returns and tests can read Targets() without waiting. Without
            // any response the result carries status 0, an empty body and the error text.
            if (auto response = client.Get(rest.substr(rest.find('/')))) {
                result = {response->status >= 200 && response->status < 300, response->status,
                          response->body, ""};
            } else {
                result = {false, 0, "", httplib::to_string(response.error())};
            }
            // A caller that wants no reply passes an empty callback, and nothing is queued for it.
            if (onDone) {
                pending.push_back([onDone, result] { onDone(result); });
            }
        };
    }
    void Pump() {
        // Each completion leaves the queue before it runs, so one that sends another request can
        // add to the queue, and that new completion runs in the same Pump().
        while (!pending.empty()) {
            auto next = std::move(pending.front());
            pending.pop_front();
            next();
        }
    }
    std::vector<std::string> sent;
    std::deque<std::function<void()>> pending;
};

// Fixed answers for version, device, address and time let the tests compare whole documents. The
// sdk pointer is borrowed and is null unless a test passes one.
AnalyticsHost MakeHost(HttpGet http, AnalyticsSdk* sdk = nullptr) {
    AnalyticsHost host;
    host.httpGet = std::move(http);
    host.getVersion = [] { return 6; };
    host.getUdid = [] { return std::string("0f1e2d3c4b5a69788796a5b4c3d2e1f0"); };
    host.getIp = [] { return std::string("192.168.1.7"); };
    host.unixNow = [] { return 1700000000; };
    host.deviceName = "desk";
    host.deviceModel = "PC x64";
    host.analyticsSdk = sdk;
    return host;
}

class AnalyticsTest : public ::testing::Test {
protected:
    // The order of the members matters: mgr is built from the service's address and from http, and
    // is destroyed before both.
    LocalService service;
    TestHttp http;
    MyGameAnalyticsMgr mgr{AnalyticsConfig{service.BaseUrl(), kKey, kIv}, MakeHost(http.Bind())};
};

TEST_F(AnalyticsTest, DotSendsTheEventDocumentMemberByMemberInOrder) {
    ordered_json param;
    param["a"] = 1;
    ASSERT_TRUE(mgr.Dot(7, param).ok());
    auto targets = service.Targets();
    ASSERT_EQ(targets.size(), 1u);
    const std::string prefix = "/r?v=6&game_id=1003&q=";
    // rfind with position 0 can match only at the start, so this is a test for the prefix.
    ASSERT_EQ(targets[0].rfind(prefix, 0), 0u) << targets[0];

    std::string text;
    ordered_json document = DecryptQuery(targets[0].substr(prefix.size()), &text);
    // Dumping the parsed document gives JSON without spaces, so equality shows that the text was
    // sent compact.
    EXPECT_EQ(text, document.dump()) << "compact text";
    EXPECT_EQ(Keys(document), (std::vector<std::string>{"_id", "_game_id", "_type", "_time", "_v",
                                                        "_user", "_param"}));
    ASSERT_TRUE(document["_id"].is_string());
    std::string id = document["_id"];
    // The id travels as a string. Its top four bits are 0100, which puts it between 4 << 60 =
    // 4611686018427387904 and 5 << 60 = 5764607523034234880, and numbers in that range have 19
    // digits.
    EXPECT_EQ(id.size(), 19u);
    int64_t idValue = std::stoll(id);
    EXPECT_GE(idValue, int64_t{4} << 60);
    EXPECT_LT(idValue, int64_t{5} << 60);
    EXPECT_EQ(document["_game_id"], 1003);
    EXPECT_EQ(document["_type"], 7);
    EXPECT_EQ(document["_time"], 1700000000);
    EXPECT_EQ(document["_v"], 6);
    const ordered_json& user = document["_user"];
    EXPECT_EQ(Keys(user), (std::vector<std::string>{"uid", "ua", "ip", "gaid", "device"}));
    EXPECT_EQ(user["uid"], "0f1e2d3c4b5a69788796a5b4c3d2e1f0");
    EXPECT_EQ(user["ua"], "");
    EXPECT_EQ(user["ip"], "192.168.1.7");
    // The device id from getUdid fills both uid and gaid, while ua is present but empty.
    EXPECT_EQ(user["gaid"], user["uid"]);
    EXPECT_EQ(user["device"], "ANDROID|desk|PC x64");
    EXPECT_EQ(document["_param"].dump(), "{\"a\":1}");
    EXPECT_TRUE(http.pending.empty()) << "event reports want no reply";
}

TEST_F(AnalyticsTest, DotWithoutTypeOrParameterSendsNothing) {
    // Zero, a negative type and a null parameter are each treated as nothing to report: the call
    // succeeds and no request leaves.
    ordered_json param;
    param["a"] = 1;
    EXPECT_TRUE(mgr.Dot(0, param).ok());
    EXPECT_TRUE(mgr.Dot(-3, param).ok());
    EXPECT_TRUE(mgr.Dot(5, ordered_json()).ok());
    EXPECT_TRUE(http.sent.empty());
    EXPECT_TRUE(service.Targets().empty());
}

// Settings missing from the build: said once (the services do it at start-up); afterwards
// every request quietly sends nothing instead of failing on an empty key each time.
TEST(AnalyticsSettingsTest, MissingHostKeyOrIvIsLoggedOnceAndNothingIsSent) {
    const struct {
        AnalyticsConfig config;
        std::string missing;
    } cases[] = {
        {{"", kKey, kIv}, "service.host"},
        {{"http://127.0.0.1:9", "", kIv}, "analytics.aes_key"},
        {{"http://127.0.0.1:9", kKey, ""}, "analytics.iv"},
        {{"", "", ""}, "service.host, analytics.aes_key, analytics.iv"},
    };
    // One line names everything missing, in the order host, key, IV. Log and client are new for
    // each case, so the final count of one entry covers LogMissingSettings and all nine calls
    // after it. GetRank returns ok here although its callback is never run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        engine::CapturedLog log;
        TestHttp http;
        MyGameAnalyticsMgr::LogMissingSettings(c.config);
        MyGameAnalyticsMgr mgr(c.config, MakeHost(http.Bind()));
        ordered_json param;
        param["a"] = 1;
        bool called = false;
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(mgr.Dot(7, param).ok());
            EXPECT_TRUE(mgr.GetRank(10, [&](const std::string&) { called = true; }).ok());
            EXPECT_TRUE(mgr.SetRank("120", "8").ok());
        }
        EXPECT_TRUE(http.sent.empty());
        EXPECT_FALSE(called);
        EXPECT_EQ(log.Count("game service client: no " + c.missing + " in the settings"), 1u);
        EXPECT_EQ(log.Entries().size(), 1u) << "the requests add nothing to the log";
    }
}

TEST_F(AnalyticsTest, RankReadAndScorePostDocuments) {
    std::vector<std::string> replies;
    ASSERT_TRUE(mgr.GetRank(10, [&](const std::string& body) { replies.push_back(body); }).ok());
    {
        // The capture covers the score post and Pump(), where the ranking reply is delivered as
        // well; the single entry shows that the ranking reply does not log that text.
        engine::CapturedLog log;
        ASSERT_TRUE(mgr.SetRank("120", "8").ok());
        http.Pump();
        EXPECT_EQ(log.Count("成功"), 1u);
    }
    EXPECT_EQ(replies, (std::vector<std::string>{"ok"}));

    auto targets = service.Targets();
    ASSERT_EQ(targets.size(), 2u);
    ASSERT_EQ(targets[0].rfind("/gr?q=", 0), 0u);
    // Six is the length of "/gr?q=", and of "/ur?q=" below; the rest of the target is the
    // encrypted document.
    ordered_json read = DecryptQuery(targets[0].substr(6));
    EXPECT_EQ(read.dump(),
              "{\"game_id\":1003,\"uid\":\"0f1e2d3c4b5a69788796a5b4c3d2e1f0\","
              "\"topn\":10}");
    ASSERT_EQ(targets[1].rfind("/ur?q=", 0), 0u);
    ordered_json post = DecryptQuery(targets[1].substr(6));
    // The score is sent twice, as score and as ce, and like the level it stays a string.
    EXPECT_EQ(Keys(post), (std::vector<std::string>{"game_id", "uid", "score", "ce", "level"}));
    EXPECT_EQ(post["score"], "120");
    EXPECT_EQ(post["ce"], "120");
    EXPECT_EQ(post["level"], "8");
}

TEST_F(AnalyticsTest, FailedServiceStillAnswersAndLogs) {
    // The body of a failed reply still goes to the callback, so a caller cannot tell a 500 from a
    // success by being called.
    service.Reply(500, "down");
    std::vector<std::string> replies;
    mgr.GetRank(5, [&](const std::string& body) { replies.push_back(body); });
    engine::CapturedLog log;
    mgr.SetRank("1", "1");
    http.Pump();
    EXPECT_EQ(replies, (std::vector<std::string>{"down"}));
    EXPECT_EQ(log.Count("成功"), 1u) << "a score post logs whatever the outcome";
}

TEST(AnalyticsNoServiceTest, NoResponseCallsBackWithEmptyText) {
    int closedPort = 0;
    {
        // The service is started just to obtain a port and stops at the end of this block, so the
        // request below goes to a port it has given up.
        LocalService gone;
        closedPort = gone.Port();
    }
    TestHttp http;
    MyGameAnalyticsMgr mgr(
        AnalyticsConfig{"http://127.0.0.1:" + std::to_string(closedPort), kKey, kIv},
        MakeHost(http.Bind()));
    std::vector<std::string> replies;
    mgr.GetRank(5, [&](const std::string& body) { replies.push_back(body); });
    http.Pump();
    EXPECT_EQ(replies, (std::vector<std::string>{""}));
    // The stored callback is released once it has been answered, even when the answer is the empty
    // text of a failed request.
    EXPECT_FALSE(mgr.HasRankCallback());
}

// Holds completions so the test chooses the order replies arrive in.
struct HeldHttp {
    // Completions stay here in the order sent and are not removed when run, so index 0 is the
    // first request's.
    std::vector<engine::HttpCallback> completions;
    HttpGet Bind() {
        return
            [this](const std::string&, engine::HttpCallback done) { completions.push_back(done); };
    }
};

// The client keeps one ranking callback, and a new GetRank overwrites it. Replies are not matched
// to requests: the first to arrive goes to the current callback, so second receives "reply to
// first". That empties the slot, and the other reply finds nobody to call.
TEST(GetRankTest, SecondCallReplacesFirstAndLateReplyIsDropped) {
    HeldHttp http;
    MyGameAnalyticsMgr mgr(AnalyticsConfig{"http://svc", kKey, kIv}, MakeHost(http.Bind()));
    std::vector<std::string> first;
    std::vector<std::string> second;
    mgr.GetRank(3, [&](const std::string& body) { first.push_back(body); });
    mgr.GetRank(4, [&](const std::string& body) { second.push_back(body); });
    ASSERT_EQ(http.completions.size(), 2u);
    http.completions[0](engine::HttpResponse{true, 200, "reply to first", ""});
    http.completions[1](engine::HttpResponse{true, 200, "reply to second", ""});
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, (std::vector<std::string>{"reply to first"}));
}

TEST(GetRankTest, CallbackMayReadTheBoardAgain) {
    HeldHttp http;
    MyGameAnalyticsMgr mgr(AnalyticsConfig{"http://svc", kKey, kIv}, MakeHost(http.Bind()));
    std::vector<std::string> replies;
    std::function<void(const std::string&)> again = [&](const std::string& body) {
        replies.push_back(body);
    };
    // The slot has to be cleared before the callback runs, not after; otherwise the callback
    // stored by this inner GetRank would be wiped and "two" would never be delivered.
    mgr.GetRank(3, [&](const std::string& body) {
        replies.push_back(body);
        mgr.GetRank(3, again);
    });
    http.completions[0](engine::HttpResponse{true, 200, "one", ""});
    http.completions[1](engine::HttpResponse{true, 200, "two", ""});
    EXPECT_EQ(replies, (std::vector<std::string>{"one", "two"}));
}

// The completion outlives the client that created it, so it has to notice that the client is gone
// before using anything in it.
TEST(GetRankTest, ReplyAfterTheClientIsGoneIsIgnored) {
    HeldHttp http;
    bool called = false;
    {
        MyGameAnalyticsMgr mgr(AnalyticsConfig{"http://svc", kKey, kIv}, MakeHost(http.Bind()));
        mgr.GetRank(3, [&](const std::string&) { called = true; });
    }
    http.completions[0](engine::HttpResponse{true, 200, "late", ""});
    EXPECT_FALSE(called);
}

TEST(AnalyticsCodecTest, UrlEncodeEscapesEveryByteWithoutLeadingZeros) {
    EXPECT_EQ(MyGameAnalyticsMgr::UrlEncode("AB="), "%41%42%3d");
    EXPECT_EQ(MyGameAnalyticsMgr::UrlEncode("+/9z"), "%2b%2f%39%7a");
    // Bytes below 16 give a single digit, 0x05 as "%5" and the newline 0x0a as "%a", so a decoder
    // must read up to the next percent sign instead of taking two digits.
    EXPECT_EQ(MyGameAnalyticsMgr::UrlEncode(std::string("\x05\n\xff", 3)), "%5%a%ff");
    EXPECT_EQ(MyGameAnalyticsMgr::UrlEncode("é"), "%c3%a9");
}

TEST(AnalyticsCodecTest, EncryptDecryptRoundTripAndErrors) {
    // No HTTP function is given because encryption and decryption send nothing.
    MyGameAnalyticsMgr mgr(AnalyticsConfig{"http://svc", kKey, kIv}, MakeHost(nullptr));
    for (std::string text : {"{\"a\":1}", "排行榜第一名 ✓", ""}) {
        auto cipher = mgr.Encrypt(text, kKey);
        ASSERT_TRUE(cipher.ok()) << cipher.error();
        auto plain = mgr.Decrypt(cipher.value(), kKey);
        ASSERT_TRUE(plain.ok()) << plain.error();
        EXPECT_EQ(plain.value(), text);
    }
    EXPECT_NE(mgr.Encrypt("x", "short").error().find("key is 5 bytes"), std::string::npos);
    EXPECT_NE(mgr.Decrypt("not base64!", kKey).error().find("Base64"), std::string::npos);
    auto wrongKey = mgr.Decrypt(mgr.Encrypt("x", kKey).value(), kKey.substr(0, 31));
    EXPECT_FALSE(wrongKey.ok());

    // The scripts may replace the IV; later calls use it.
    std::string withFirstIv = mgr.Encrypt("x", kKey).value();
    // Key and text are unchanged, so only the new IV can make the two results differ.
    mgr.iv = "ponmlkjihgfedcba";
    std::string withSecondIv = mgr.Encrypt("x", kKey).value();
    EXPECT_NE(withFirstIv, withSecondIv);
    EXPECT_EQ(mgr.Decrypt(withSecondIv, kKey).value(), "x");
}

// Any encoding the platform's converter knows, by name in any case; the platform's own
// names for UTF-16 keep their meaning (little-endian, no byte-order mark).
TEST(AnalyticsCodecTest, Base64WithNamedEncodings) {
    using M = MyGameAnalyticsMgr;
    // The byte order shows in the fox character, U+72D0: "UTF-16" and "unicode" put the low byte
    // first, D0 72, which is "0HI=", while "unicodeFFFE" puts the high byte first, 72 D0, which is
    // "ctA=".
    const struct {
        const char* encoding;
        const char* text;
        const char* base64;
    } cases[] = {
        {"utf-8", "é", "w6k="},        {"UTF-16", "A", "QQA="},     {"unicode", "狐", "0HI="},
        {"unicodeFFFE", "狐", "ctA="}, {"iso-8859-1", "é", "6Q=="}, {"gb2312", "狐狸", "uvzA6g=="},
        {"GBK", "狐狸", "uvzA6g=="},   {"shift_jis", "あ", "gqA="}, {"big5", "狐", "qrA="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        EXPECT_EQ(M::EncodeBase64(c.encoding, c.text).value(), c.base64);
        EXPECT_EQ(M::DecodeBase64(c.encoding, c.base64).value(), c.text);
    }
    EXPECT_EQ(M::EncodeBase64("us-ascii", "é").value(), "Pw==") << "unencodable becomes ?";
    // "/f8=" is FD FF, the replacement character U+FFFD with its low byte first. The next check
    // goes the other way: the lone byte FF is not valid UTF-8 and decodes to the same character.
    EXPECT_EQ(M::EncodeBase64("UTF-16", "\xff").value(), "/f8=") << "malformed becomes U+FFFD";
    EXPECT_EQ(M::DecodeBase64("utf-8", "/w==").value(), "\xef\xbf\xbd");
    // The two directions treat an unknown encoding differently: decoding hands the Base64 text
    // back unchanged, while encoding fails with an error that names the encoding.
    EXPECT_EQ(M::DecodeBase64("no-such-encoding", "w6k=").value(), "w6k=");
    auto unknown = M::EncodeBase64("no-such-encoding", "x");
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error(), "EncodeBase64: unknown encoding \"no-such-encoding\"");
    // Three characters without the closing "=" are refused; missing padding is not filled in.
    auto malformed = M::DecodeBase64("utf-8", "w6k");
    EXPECT_FALSE(malformed.ok());
    EXPECT_NE(malformed.error().find("Base64"), std::string::npos);
}

TEST(SdkDotTest, EventsGoToTheFileOneJsonLineEachAndEmptyOnesAreSkipped) {
    testsupport::TempDir dir;
    auto file = dir.Path() / "analytics.jsonl";
    FileAnalyticsSdk sdk(file);
    MyGameAnalyticsMgr mgr(AnalyticsConfig{"http://svc", kKey, kIv}, MakeHost(nullptr, &sdk));
    // Events go to the SDK object and need no HTTP function. The second has no parameters and is
    // skipped, so three calls leave two lines.
    mgr.SdkDot("level_up", {{"level", 8}, {"name", "狐狸"}});
    mgr.SdkDot("nothing", {});
    mgr.SdkDot("ad", {{"ok", "yes"}});
    // The SDK object is still alive while the file is read, so each event must have reached the
    // file by the time SdkDot returns, not at destruction.
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "{\"event\":\"level_up\",\"params\":{\"level\":8,\"name\":\"狐狸\"}}",
                         "{\"event\":\"ad\",\"params\":{\"ok\":\"yes\"}}"}));
}

}  // namespace
