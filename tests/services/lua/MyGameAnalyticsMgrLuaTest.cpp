/*
 * Runs Lua snippets against the analytics manager and checks what a local HTTP service received,
 * what scripts got back and what was logged. A script call goes through the bindings to the
 * manager, which encrypts JSON into the query of a GET request. Replies reach Lua only while
 * frames run, because the HTTP client is polled from the engine loop, so tests wait with
 * FramesUntil. Results leave a snippet as Lua globals, since its locals end with the chunk.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "engine/log/Log.h"
#include "services/ServicesLuaFixture.h"
#include "support/OpensslCli.h"
#include "support/TextChecks.h"
#include "util/GameTools.h"

namespace servicetest {
namespace {

using ordered_json = nlohmann::ordered_json;

// The request whose target starts with `prefix`; the rest of its target (the query).
std::string QueryOf(const std::vector<std::string>& targets, const std::string& prefix) {
    for (const std::string& target : targets) {
        if (target.rfind(prefix, 0) == 0) {
            // The prefix has to end in "q=" for the remainder to be the encrypted text alone.
            return target.substr(prefix.size());
        }
    }
    // Records the failure and carries on, because the fatal assertions cannot be used in a
    // function that returns a value.
    ADD_FAILURE() << "no request to " << prefix;
    return "";
}

using AnalyticsLua = ServicesLua;

TEST_F(AnalyticsLua, ScriptsReportEventsAndReadAndPostTheBoard) {
    service.Reply(200, "the board");
    engine::CapturedLog log;
    Run(R"(
        local mgr = MyGameAnalyticsMgr.GetInstance()
        same = rawequal(mgr, MyGameAnalyticsMgr.GetInstance())
        mgr:Dot(0, {a = 1})
        mgr:Dot(5, nil)
        mgr:Dot(7, {a = 1})
        returned = mgr:GetRank(10, function(text) board = text end)
        mgr:SetRank(120, 8)
    )");
    // Dot is fire and forget: its request may arrive after the board's reply.
    ASSERT_TRUE(FramesUntil([&] {
        // Waits for three signs because the requests finish in no fixed order: the board's
        // callback, the success line in the log and the count at the service.
        return !Global("board").IsNil() && log.Contains("成功") && service.Requests().size() >= 3;
    }));
    // rawequal ignores any __eq metamethod, so this shows that both calls gave the very same Lua
    // object.
    EXPECT_TRUE(Global("same").AsBool());
    EXPECT_TRUE(Global("returned").IsNil());
    EXPECT_EQ(Global("board").AsString(), "the board");

    auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 3u) << "type 0 and a missing parameter send nothing";
    for (const auto& request : requests) {
        EXPECT_EQ(request.method, "GET");
    }
    // The identifier is read back from the stored preferences; the same value must appear in all
    // three payloads below.
    std::string udid = prefs->GetString("udid");
    EXPECT_TRUE(testsupport::IsLowerHex(udid, 32)) << udid;

    auto targets = service.Targets();
    // The version comes from the fixture's getVersion and is sent twice, in the clear here and
    // encrypted as _v.
    std::string text = DecryptQueryText(QueryOf(targets, "/r?v=6&game_id=1003&q="), kKey, kIv);
    ordered_json event = ordered_json::parse(text);
    // Parsing into ordered_json keeps the key order, so the dump equals the received text only if
    // that had no extra whitespace.
    EXPECT_EQ(text, event.dump()) << "compact";
    EXPECT_EQ(Keys(event), (std::vector<std::string>{"_id", "_game_id", "_type", "_time", "_v",
                                                     "_user", "_param"}));
    // Sent as a string: get<std::string> would throw on a JSON number.
    EXPECT_EQ(event["_id"].get<std::string>().size(), 19u);
    EXPECT_EQ(event["_game_id"], 1003);
    EXPECT_EQ(event["_type"], 7);
    EXPECT_NEAR(event["_time"].get<double>(), static_cast<double>(std::time(nullptr)), 60);
    EXPECT_EQ(event["_v"], 6);
    const ordered_json& user = event["_user"];
    EXPECT_EQ(Keys(user), (std::vector<std::string>{"uid", "ua", "ip", "gaid", "device"}));
    EXPECT_EQ(user["uid"], udid);
    EXPECT_EQ(user["ua"], "");
    // On a machine without an IPv4 address the event is expected to carry an empty string.
    EXPECT_EQ(user["ip"], GameTools::GetIP(ADDRESSFAM::IPv4).value().value_or(""));
    EXPECT_EQ(user["gaid"], udid);
    EXPECT_TRUE(testsupport::HasFields(user["device"].get<std::string>(), "ANDROID|", '|', 3))
        << user["device"];
    EXPECT_EQ(event["_param"].dump(), R"({"a":1})");

    EXPECT_EQ(DecryptQueryText(QueryOf(targets, "/gr?q="), kKey, kIv),
              R"({"game_id":1003,"uid":")" + udid + R"(","topn":10})");
    // The script passed 120 and 8 as numbers, yet they are sent as strings, and ce repeats the
    // score. In the read above, topn stays a number.
    EXPECT_EQ(DecryptQueryText(QueryOf(targets, "/ur?q="), kKey, kIv),
              R"({"game_id":1003,"uid":")" + udid + R"(","score":"120","ce":"120","level":"8"})");
}

TEST_F(AnalyticsLua, SecondReadReplacesTheCallbackAndTheLateReplyIsDropped) {
    // The first reply takes 300 ms and the second none, so the replies arrive in the opposite
    // order to the reads.
    service.ReplyLater(std::chrono::milliseconds(300), "slow");
    service.ReplyLater(std::chrono::milliseconds(0), "fast");
    Run(R"(
        calls = {}
        mgr = MyGameAnalyticsMgr.GetInstance()
        mgr:GetRank(1, function(text) calls[#calls + 1] = "first:" .. text end)
    )");
    // The first read must have reached the service before the second is sent, or the slow reply
    // could go to the wrong one.
    ASSERT_TRUE(FramesUntil([&] { return service.Requests().size() == 1; }));
    Run(R"(mgr:GetRank(2, function(text) calls[#calls + 1] = "second:" .. text end))");
    // The slow reply has to be in before the check, otherwise its absence would prove nothing. The
    // six frames after it give a wrongly kept callback the chance to run.
    ASSERT_TRUE(FramesUntil([&] { return http.PendingCount() == 0; }));
    Frames(0.1f);
    EXPECT_EQ(Global("table.concat(calls, ',')").AsString(), "second:fast");
}

// What a read answers when the service fails; a callback that raises is logged and the
// frames go on.
TEST_F(AnalyticsLua, FailingServiceAnswersTheReadAndNeverStopsTheGame) {
    int closedPort = 0;
    {
        // Starting and stopping a service yields a local port with no service behind it, so the
        // unreachable case needs no outside host.
        LocalService gone;
        closedPort = gone.Port();
    }
    struct Case {
        std::string name;
        int status;
        std::string body;
        bool unreachable;
        std::string expected;
    };
    // Neither valid UTF-8 nor JSON; it must reach the script byte for byte.
    const std::string garbage("\x01\xff{not json", 11);
    // The script sees the body whatever the status is, and an empty string when no connection was
    // made.
    const std::vector<Case> cases = {
        {"500", 500, "down", false, "down"},
        {"garbage", 200, garbage, false, garbage},
        {"no answer", 200, "", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.Reply(c.status, c.body);
        std::string base =
            c.unreachable ? "http://127.0.0.1:" + std::to_string(closedPort) : service.BaseUrl();
        // Clearing reply first matters: a value left from the previous case would end the wait at
        // once.
        Run("reply = nil; MyGameAnalyticsMgr.GetInstance().getRankUrl = '" + base +
            "/gr?q='; MyGameAnalyticsMgr.GetInstance():GetRank(5, function(t) reply = t end)");
        int64_t before = engine.time().frameCount;
        ASSERT_TRUE(FramesUntil([&] { return !Global("reply").IsNil(); }));
        // More than one frame must have passed, so the callback is not run from inside GetRank.
        EXPECT_GT(engine.time().frameCount, before + 1) << "the reply arrives in a later frame";
        EXPECT_EQ(Global("reply").AsString(), c.expected);
    }

    // A service that keeps silent: the frames run on while the read waits for it.
    Run("MyGameAnalyticsMgr.GetInstance().getRankUrl = '" + service.BaseUrl() + "/gr?q='");
    service.ReplyLater(std::chrono::milliseconds(1500), "late");
    Run("reply = nil; MyGameAnalyticsMgr.GetInstance():GetRank(5, function(t) reply = t end)");
    // Two of the three cases above reached the service and the unreachable one did not, so this
    // read is the third request.
    ASSERT_TRUE(FramesUntil([&] { return service.Requests().size() == 3; }));
    // These 60 frames are simulated without waiting, so they take far less real time than the 1.5
    // seconds before the reply.
    Frames(1.0f);
    EXPECT_TRUE(Global("reply").IsNil());
    ASSERT_TRUE(FramesUntil([&] { return !Global("reply").IsNil(); }));
    EXPECT_EQ(Global("reply").AsString(), "late");

    engine::CapturedLog log;
    Run(R"(MyGameAnalyticsMgr.GetInstance():GetRank(5, function(t) error("script broke") end))");
    ASSERT_TRUE(FramesUntil([&] { return log.Contains(engine::LogLevel::Error, "script broke"); }));
    // A further read has to complete after the callback raised, which shows that the error did not
    // block later replies.
    Run("after = nil; MyGameAnalyticsMgr.GetInstance():GetRank(5, function(t) after = t end)");
    EXPECT_TRUE(FramesUntil([&] { return !Global("after").IsNil(); }));
}

TEST_F(AnalyticsLua, ScriptsReplaceAddressesKeyAndIv) {
    EXPECT_EQ(Global("MyGameAnalyticsMgr.AesKey").AsString(), kKey);
    EXPECT_EQ(Global("MyGameAnalyticsMgr.iv").AsString(), kIv);
    EXPECT_EQ(Global("MyGameAnalyticsMgr.GetInstance().dotUrl").AsString(),
              service.BaseUrl() + "/r?");
    const std::string key = "ffffffffffffffffffffffffffffffff";
    const std::string iv = "zyxwvutsrqponmlk";
    Run("MyGameAnalyticsMgr.AesKey = '" + key + "'; MyGameAnalyticsMgr.iv = '" + iv + "'");
    Run("MyGameAnalyticsMgr.GetInstance().dotUrl = '" + service.BaseUrl() + "/event?'");
    // Set on the class itself, whereas dotUrl and getRankUrl are set through the instance.
    Run("MyGameAnalyticsMgr.setRankUrl = '" + service.BaseUrl() + "/post?q='");
    Run("MyGameAnalyticsMgr.GetInstance():Dot(3, {b = 'x'})");
    Run("MyGameAnalyticsMgr.GetInstance():SetRank('9', '2')");
    ASSERT_TRUE(FramesUntil([&] { return service.Requests().size() == 2; }));
    auto targets = service.Targets();
    // The manager adds "v=6&game_id=1003&q=" to dotUrl itself, while the rank addresses already
    // end in "q=".
    ordered_json event = ordered_json::parse(
        DecryptQueryText(QueryOf(targets, "/event?v=6&game_id=1003&q="), key, iv));
    EXPECT_EQ(event["_param"].dump(), R"({"b":"x"})");
    ordered_json post =
        ordered_json::parse(DecryptQueryText(QueryOf(targets, "/post?q="), key, iv));
    EXPECT_EQ(post["score"], "9");

    // A key of the wrong length is the script's error; nothing goes out.
    Run(R"(
        MyGameAnalyticsMgr.AesKey = "short"
        ok, message = pcall(function() MyGameAnalyticsMgr.GetInstance():Dot(3, {b = 1}) end)
    )");
    EXPECT_FALSE(Global("ok").AsBool(true));
    EXPECT_NE(Global("message").AsString().find("key"), std::string::npos)
        << Global("message").AsString();
    // No key at all is a client without settings: nothing goes out, nothing is raised.
    Run(R"(
        MyGameAnalyticsMgr.AesKey = ""
        local mgr = MyGameAnalyticsMgr.GetInstance()
        mgr:Dot(3, {b = 1})
        mgr:SetRank("1", "1")
        mgr:GetRank(3, function() error("never called") end)
    )");
    Frames(0.2f);
    // Still the two requests from before: neither the short key nor the empty one let anything
    // out. The empty-key calls run without pcall, so an error there would already have failed Run.
    EXPECT_EQ(service.Requests().size(), 2u);
}

TEST_F(AnalyticsLua, CodecsFromScripts) {
    Run(R"(
        mgr = MyGameAnalyticsMgr.GetInstance()
        key = MyGameAnalyticsMgr.AesKey
        cipher = mgr:Encrypt("hello 狐狸", key)
        back = mgr:Decrypt(cipher, key)
        escaped = MyGameAnalyticsMgr.UrlEncode("AB=")
        b64 = MyGameAnalyticsMgr.EncodeBase64("utf-8", "hi")
        unknownDecode = MyGameAnalyticsMgr.DecodeBase64("no-such-encoding", "aGk=")
        gb = MyGameAnalyticsMgr.EncodeBase64("gb2312", "狐狸")
        gbBack = MyGameAnalyticsMgr.DecodeBase64("GB2312", gb)
        unknownEncodeOk, unknownEncodeError =
            pcall(MyGameAnalyticsMgr.EncodeBase64, "no-such-encoding", "hi")
    )");
    EXPECT_EQ(Global("back").AsString(), "hello 狐狸");
    int exitCode = 0;
    // Decrypting with the openssl tool as well rules out an Encrypt and Decrypt that merely agree
    // with each other.
    EXPECT_EQ(testsupport::OpensslDecryptBase64(Global("cipher").AsString(), kKey, kIv, exitCode),
              "hello 狐狸");
    // Every byte is escaped, letters included, with lower-case hex digits: A is 0x41, B is 0x42
    // and = is 0x3d.
    EXPECT_EQ(Global("escaped").AsString(), "%41%42%3d");
    EXPECT_EQ(Global("b64").AsString(), "aGk=");
    // An unknown encoding is treated differently in the two directions: decoding hands the input
    // back unchanged, encoding raises an error.
    EXPECT_EQ(Global("unknownDecode").AsString(), "aGk=");
    // Two bytes per character make four bytes, hence the "==" padding; UTF-8 would take six bytes
    // and need none. The encoding name works in either case.
    EXPECT_EQ(Global("gb").AsString(), "uvzA6g==");
    EXPECT_EQ(Global("gbBack").AsString(), "狐狸");
    EXPECT_FALSE(Global("unknownEncodeOk").AsBool(true));
    EXPECT_NE(Global("unknownEncodeError").AsString().find("unknown encoding \"no-such-encoding\""),
              std::string::npos)
        << Global("unknownEncodeError").AsString();
}

// Which failures there are is the codec's own test; here, that one reaches the script as
// a Lua error with its message.
TEST_F(AnalyticsLua, DecryptFailuresAreLuaErrors) {
    Run(R"(
        mgr = MyGameAnalyticsMgr.GetInstance()
        ok, message = pcall(function()
            return mgr:Decrypt('@@not base64@@', MyGameAnalyticsMgr.AesKey)
        end)
    )");
    // The @ sign is outside the Base64 alphabet, so the text is rejected before any decryption.
    EXPECT_FALSE(Global("ok").AsBool(true));
    EXPECT_NE(Global("message").AsString().find("Base64"), std::string::npos)
        << Global("message").AsString();
}

TEST_F(AnalyticsLua, SdkEventsAreJsonLinesInThePersistentFolder) {
    Run(R"(
        local mgr = MyGameAnalyticsMgr.GetInstance()
        mgr:SdkDot("level_up", {{"level", 3}, {"mode", "boss"}})
        mgr:SdkDot("empty", {})
        mgr:SdkDot("none")
        badOk = pcall(function() mgr:SdkDot("bad", {{"level"}}) end)
    )");
    EXPECT_FALSE(Global("badOk").AsBool(true));
    // The services are still alive, so the line must already be in the file and not wait in a
    // buffer for shutdown.
    std::ifstream in(dir.Path() / "events.jsonl");
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    // Only the first call leaves a line: an empty list, a missing list and a pair without a value
    // write nothing, and the last also raises. Parameters keep the order of the pairs.
    EXPECT_EQ(
        lines,
        (std::vector<std::string>{R"({"event":"level_up","params":{"level":3,"mode":"boss"}})"}));
}

TEST_F(AnalyticsLua, ScriptsHoldingTheManagerPastShutDownGetAnError) {
    Run("mgr = MyGameAnalyticsMgr.GetInstance()");
    // Destroys the manager while the Lua state lives on, so the global mgr still refers to it.
    // Using it must raise an error instead of touching freed memory, and GetInstance must fail
    // with a message of its own.
    services.reset();
    Run(R"(
        useOk, useMessage = pcall(function() mgr:Dot(7, {a = 1}) end)
        getOk, getMessage = pcall(MyGameAnalyticsMgr.GetInstance)
    )");
    EXPECT_FALSE(Global("useOk").AsBool(true));
    EXPECT_NE(Global("useMessage").AsString().find("destroyed"), std::string::npos)
        << Global("useMessage").AsString();
    EXPECT_FALSE(Global("getOk").AsBool(true));
    EXPECT_NE(Global("getMessage").AsString().find("shut down"), std::string::npos);
}

}  // namespace
}  // namespace servicetest
