// The version check against a real HTTP server on 127.0.0.1 serving good and faulty
// replies: which replies go straight to initialisation, which wait for the fallback,
// which open the update address, and that the service key never reaches the log.

#include <gtest/gtest.h>
#include "app/VersionReply.h"

#include <thread>

#include "StartupWorld.h"
#include "base/AppConst.h"
#include "engine/log/Log.h"
#include "support/LocalHttpServer.h"

namespace luagame::testing {
namespace {

// The handler reads the public fields when a request arrives, so a test changes the next reply by
// assigning them beforehand. It captures this, so the object must stay in place while the server
// runs.
class VersionServer {
public:
    VersionServer() {
        server_.Routes().Get("/version/info",
                             [this](const httplib::Request& req, httplib::Response& res) {
                                 // Stored before any branch, so error and cut replies record their
                                 // request too.
                                 lastQuery = req.target;
                                 if (status != 200) {
                                     res.status = status;
                                     res.set_content("error", "text/plain");
                                     return;
                                 }
                                 // Announces 500 bytes but supplies only the first five of the
                                 // body, so the client sees a transfer that ends early.
                                 if (cut) {
                                     res.set_header("Content-Length", "500");
                                     res.set_content(body.substr(0, 5), "application/json");
                                     return;
                                 }
                                 res.set_content(body, "application/json");
                             });
        server_.Start();
    }
    // Stops the server while the fields its handler uses still exist.
    ~VersionServer() { server_.Stop(); }
    std::string Host() const { return server_.BaseUrl(); }

    int status = 200;
    bool cut = false;
    std::string body;
    std::string lastQuery;

private:
    testsupport::LocalHttpServer server_;
};

// The reply's parts as the check reads them; an update type that is not a number in the
// int range is unknown (converting it was undefined).
TEST(VersionReplyTest, PartsOfTheReplyAndNumbersPastTheIntRange) {
    struct Case {
        std::string body;
        bool isObject;
        int status;
        std::optional<int> updateType;
    };
    // Codes and types may differ in form: the text "200" reads as 200 and 9002.7 is cut to 9002.
    // With code 404 the type stays empty although the reply carries 9000, and a code that is no
    // number reads as 0.
    for (const Case& c : std::vector<Case>{
             {R"({"code":200,"msg":"ok","data":{"update_type":9001,"update_url":"u"}})", true, 200,
              9001},
             {R"({"code":"200","data":{"update_type":9002.7}})", true, 200, 9002},
             {R"({"code":200,"data":{"update_type":1e300}})", true, 200, std::nullopt},
             {R"({"code":200,"data":{"update_type":-1e19}})", true, 200, std::nullopt},
             {R"({"code":200,"data":{"update_type":18446744073709551615}})", true, 200,
              std::nullopt},
             {R"({"code":404,"data":{"update_type":9000}})", true, 404, std::nullopt},
             {R"({"code":"x"})", true, 0, std::nullopt},
             {R"([200])", false, 0, std::nullopt},
             {"", false, 0, std::nullopt},
         }) {
        VersionReply reply = ParseVersionReply(c.body);
        EXPECT_EQ(reply.isObject, c.isObject) << c.body;
        EXPECT_EQ(reply.status, c.status) << c.body;
        EXPECT_EQ(reply.updateType, c.updateType) << c.body;
    }
    // A message that is not a string is kept as its compact JSON text.
    EXPECT_EQ(ParseVersionReply(R"({"code":200,"msg":{"a":1}})").message, R"({"a":1})");
}

TEST(VersionCheckTest, RepliesDecideWhenInitialisationStarts) {
    testsupport::TempDir root;
    // Packed once for all cases. Every world below starts over the same folders, so later cases
    // find the data left by earlier ones.
    PackInto(DemoContentSource(), root.Path() / "app" / "StreamingAssets");
    VersionServer server;
    // The address is static and shared by all worlds, so it is set before the first one is built.
    AppConst::VersionUrl = server.Host() + std::string(AppConst::VersionPath);
    const std::string key = "0123456789abcdef0123456789abcdef";
    Settings settings =
        Settings::Parse("{\"service\":{\"version_key\":\"" + key +
                            "\",\"client_id\":\"23DB9B10-DEF9-44B4-84AB-38BE4129D386\"}}",
                        "test");

    struct Case {
        const char* name;
        int status;
        bool cut;
        std::string body;
        bool initAtOnce;        // before the 10 s fallback
        const char* openedUrl;  // null: nothing opened
    };
    // Failed transfers, a code other than 200, and types 9000 and 9002 must initialise at once.
    // Type 9001 and the unknown type 1 must wait for the fallback, whether or not an address is
    // opened.
    const std::vector<Case> cases = {
        {"404", 404, false, "", true, nullptr},
        {"500", 500, false, "", true, nullptr},
        {"cut short", 200, true, R"({"code":200,"msg":"ok"})", true, nullptr},
        {"status 300", 200, false, R"({"code":300,"msg":"no"})", true, nullptr},
        {"9000", 200, false, R"({"code":"200","msg":"ok","data":{"update_type":9000}})", true,
         nullptr},
        {"9002", 200, false, R"({"code":200,"msg":"ok","data":{"update_type":9002}})", true,
         nullptr},
        {"9001 web", 200, false,
         R"({"code":200,"msg":"ok","data":{"update_type":9001,"update_url":"https:\\/\\/example.test\\/app"}})",
         false, "https://example.test/app"},
        {"9001 not web", 200, false,
         R"({"code":200,"msg":"ok","data":{"update_type":9001,"update_url":"file:///etc/passwd"}})",
         false, nullptr},
        {"unknown type", 200, false, R"({"code":200,"msg":"ok","data":{"update_type":1}})", false,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the world is built, so a request made during its start gets this case's reply
        // as well.
        server.status = c.status;
        server.cut = c.cut;
        server.body = c.body;
        StartupWorld world(root.Path(), settings);
        world.Build();
        // The limit of 2000 frames is about 33 s of simulated time, enough even if the start
        // itself has to sit out the 10 s fallback.
        ASSERT_TRUE(world.RunUntil([&] { return GameManager::initialize; }));
        GameManager& game = *world.Game();
        // The start has already set these flags. Clearing both makes the expectations below
        // measure the explicit check alone.
        GameManager::initialize = false;
        game.IsExcUnpacking = false;
        engine::CapturedLog log;
        game.ExcCheckVersion();
        // Well under the 10 s fallback (frames are 1/60 s of simulated time).
        world.RunUntilSlow([&] { return GameManager::initialize; }, 300);
        EXPECT_EQ(GameManager::initialize, c.initAtOnce);
        EXPECT_EQ(game.IsExcUnpacking, c.initAtOnce);
        // 300 frames are 5 s, so initialisation must still be pending. Up to 700 more reach about
        // 16.7 s, past the 600 frames that the fallback takes.
        if (!c.initAtOnce) {
            ASSERT_TRUE(world.RunUntil([&] { return GameManager::initialize; }, 700));
            EXPECT_TRUE(game.IsExcUnpacking);
        }
        // In the web case the raw string keeps both backslashes, so the decoded address still has
        // one before each slash. The opened address must have none. A file address must not be
        // opened at all.
        if (c.openedUrl) {
            EXPECT_EQ(world.openedUrls, std::vector<std::string>{c.openedUrl});
        } else {
            EXPECT_TRUE(world.openedUrls.empty());
        }
        // The request carries the key and client id in full; masking applies to the log only.
        EXPECT_EQ(server.lastQuery,
                  "/version/info?game_id=1002&version_code=6&platform=1&key=" + key +
                      "&cid=23DB9B10-DEF9-44B4-84AB-38BE4129D386&time=1564402917");
        // The key and the client id reach the service only, never the log.
        EXPECT_FALSE(log.Contains(key));
        EXPECT_FALSE(log.Contains("23DB9B10-DEF9-44B4-84AB-38BE4129D386"));
        // Shows that the address was logged in masked form, so the two checks above do not pass
        // merely because nothing was written.
        EXPECT_TRUE(log.Contains("&key=****&cid=****&"));
    }
}

}  // namespace
}  // namespace luagame::testing
