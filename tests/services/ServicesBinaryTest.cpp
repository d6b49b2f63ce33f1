// The built binary end to end: a --script reports an event, posts a score and reads the
// leaderboard through MyGameAnalyticsMgr against a service on 127.0.0.1 that the
// settings file names.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/LocalGameService.h"
#include "support/LocalHttpServer.h"
#include "support/Luagame.h"
#include "support/TempDir.h"

namespace {

using ordered_json = nlohmann::ordered_json;

// Answers the board read only once the event report and the score post have arrived
// (at most a few seconds later), so a script that exits on the board reply cannot race
// its own earlier requests.
class BoardService {
public:
    // One handler serves every path and holds the mutex throughout, except while it waits. The
    // wait has to release it, or the two requests it waits for could never be recorded.
    BoardService() {
        server_.Routes().Get(
            ".*", [this](const httplib::Request& request, httplib::Response& response) {
                std::unique_lock lock(mutex_);
                targets_.push_back(request.target);
                arrived_.notify_all();
                // The path has no query, so it is compared whole, while Has() looks at full
                // targets and includes the "?" in its prefixes.
                if (request.path == "/gr") {
                    // Gives up after 5 seconds and answers anyway, so a request that never came
                    // shows up as a failed check in the test instead of a hang. This stays below
                    // the script's own 10 second deadline.
                    arrived_.wait_for(lock, std::chrono::seconds(5),
                                      [this] { return Has("/r?") && Has("/ur?"); });
                    response.set_content("top: 玩家 120", "text/plain");
                } else {
                    response.set_content("ok", "text/plain");
                }
            });
        server_.Start();
    }
    // The server has to stop here, before the members go: server_ is declared first and so
    // destroyed last, when the mutex and the list its handlers use would already be gone.
    ~BoardService() { server_.Stop(); }
    BoardService(const BoardService&) = delete;
    BoardService& operator=(const BoardService&) = delete;

    std::string BaseUrl() const { return server_.BaseUrl(); }
    std::vector<std::string> Targets() {
        // Returns a copy made under the lock, as handlers may still be adding targets on the
        // server's threads.
        std::lock_guard lock(mutex_);
        return targets_;
    }

private:
    // Reads targets_ without locking, so the caller must hold mutex_; the wait's predicate runs
    // with it held.
    bool Has(const std::string& prefix) const {
        for (const std::string& t : targets_) {
            // Matches only at position 0, so "/r?" is not found inside "/ur?" or "/gr?".
            if (t.rfind(prefix, 0) == 0) {
                return true;
            }
        }
        return false;
    }

    testsupport::LocalHttpServer server_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::string> targets_;
};

// A file that cannot be opened gives an empty string, which the JSON parser then rejects with an
// exception.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The query (after "q=") of the one target starting with `prefix`.
std::string QueryOf(const std::vector<std::string>& targets, const std::string& prefix) {
    std::string found;
    for (const std::string& t : targets) {
        if (t.rfind(prefix, 0) == 0) {
            EXPECT_TRUE(found.empty()) << "one request to " << prefix;
            // Everything after "q=" is taken, so q has to be the last parameter: "/r?v=1&q=AB"
            // gives "AB".
            found = t.substr(t.find("q=") + 2);
        }
    }
    EXPECT_FALSE(found.empty()) << "no request to " << prefix;
    return found;
}

TEST(ServicesBinaryTest, AScriptReportsReadsAndPostsAgainstTheConfiguredService) {
    BoardService service;
    testsupport::TempDir dir;

    ordered_json settings =
        ordered_json::parse(ReadFile(std::string(LUAGAME_SOURCE_DIR) + "/config/settings.json"));
    // Only the host changes. The key and iv stay as configured, so the test decrypts with the same
    // values the binary encrypts with.
    settings["service"]["host"] = service.BaseUrl();
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the binary starts.
    std::ofstream(dir.File("settings.json")) << settings.dump(2);
    const std::string key = settings["analytics"]["aes_key"];
    const std::string iv = settings["analytics"]["iv"];

    // Each yield hands control back to the binary so the reply can arrive; the script ends only
    // once the board text is set.
    std::ofstream(dir.File("services.lua")) << R"(
        local mgr = MyGameAnalyticsMgr.GetInstance()
        mgr:Dot(7, {stage = "1-2"})
        mgr:SetRank("120", "8")
        local board
        mgr:GetRank(10, function(text) board = text end)
        local deadline = os.time() + 10
        while board == nil do
            assert(os.time() < deadline, "no leaderboard reply")
            coroutine.yield()
        end
        print("board: " .. board)
    )";
    using testsupport::operator+;
    // The using-declaration above is needed because argument-dependent lookup searches only std
    // for an operator on std::vector<std::string>.
    testsupport::LuagameRun run =
        testsupport::RunLuagame(testsupport::HeadlessIn(dir.Path()) +
                                std::vector<std::string>{"--settings", dir.File("settings.json"),
                                                         "--script", dir.File("services.lua")});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.err.find("board: top: 玩家 120"), std::string::npos) << run.Output();

    std::vector<std::string> targets = service.Targets();
    // Parsing without exceptions turns bad text into a discarded value, which is not an object, so
    // a wrong decryption fails the assertion below instead of throwing.
    ordered_json event = ordered_json::parse(
        servicetest::DecryptQueryText(QueryOf(targets, "/r?v="), key, iv), nullptr, false);
    ASSERT_TRUE(event.is_object()) << "the event report decrypts to a JSON object";
    EXPECT_EQ(event["_game_id"], 1003);
    EXPECT_EQ(event["_type"], 7);
    EXPECT_EQ(event["_param"].dump(), R"({"stage":"1-2"})");
    ordered_json post = ordered_json::parse(
        servicetest::DecryptQueryText(QueryOf(targets, "/ur?q="), key, iv), nullptr, false);
    ASSERT_TRUE(post.is_object());
    // The order of the keys is part of the check. ordered_json keeps them as they were sent; plain
    // json would sort them and give "ce" first.
    EXPECT_EQ(servicetest::Keys(post),
              (std::vector<std::string>{"game_id", "uid", "score", "ce", "level"}));
    // Score and level stay strings, as the script passed them, while topn below stays a number.
    EXPECT_EQ(post["score"], "120");
    EXPECT_EQ(post["level"], "8");
    ordered_json read = ordered_json::parse(
        servicetest::DecryptQueryText(QueryOf(targets, "/gr?q="), key, iv), nullptr, false);
    ASSERT_TRUE(read.is_object());
    EXPECT_EQ(read["topn"], 10);
    EXPECT_EQ(read["uid"], post["uid"]) << "one device identifier for both";
}

// A build without the service's settings: said once at start-up; the script's requests
// raise nothing and nothing is sent.
TEST(ServicesBinaryTest, WithoutServiceSettingsScriptsRunAndNothingIsSent) {
    testsupport::TempDir dir;
    ordered_json settings =
        ordered_json::parse(ReadFile(std::string(LUAGAME_SOURCE_DIR) + "/config/settings.json"));
    // Removes exactly the three settings that the warning below has to name.
    settings["service"].erase("host");
    settings["analytics"].erase("aes_key");
    settings["analytics"].erase("iv");
    std::ofstream(dir.File("settings.json")) << settings.dump(2);
    // Five rounds make fifteen calls, so a warning given per request would show up as repeats. The
    // reply callback raises an error if it is ever called, and the ten yields leave time for that
    // to happen.
    std::ofstream(dir.File("services.lua")) << R"(
        local mgr = MyGameAnalyticsMgr.GetInstance()
        for i = 1, 5 do
            mgr:Dot(7, {stage = i})
            mgr:SetRank("120", "8")
            mgr:GetRank(10, function() error("no request, no reply") end)
        end
        for i = 1, 10 do coroutine.yield() end
        print("requests done")
    )";
    using testsupport::operator+;
    testsupport::LuagameRun run =
        testsupport::RunLuagame(testsupport::HeadlessIn(dir.Path()) +
                                std::vector<std::string>{"--settings", dir.File("settings.json"),
                                                         "--script", dir.File("services.lua")});
    ASSERT_EQ(run.code, 0) << run.Output();
    EXPECT_NE(run.err.find("requests done"), std::string::npos) << run.Output();
    const std::string warning =
        "game service client: no service.host, analytics.aes_key, analytics.iv in the settings";
    std::string output = run.Output();
    size_t first = output.find(warning);
    ASSERT_NE(first, std::string::npos) << output;
    // Searching from one past the first match finds any second copy of the warning.
    EXPECT_EQ(output.find(warning, first + 1), std::string::npos) << "said once";
    EXPECT_EQ(output.find("Encrypt"), std::string::npos) << output;
}

}  // namespace
