/*
 * Drives a real HttpClient against a loopback server, local files and malformed URLs, and checks
 * the response each transfer ends with. Get queues a request and returns its id, Poll delivers the
 * callback on the calling thread, and a request leaves PendingCount once it is delivered or
 * cancelled. Fetch and PollUntil wrap that cycle for tests that need just the final response; the
 * others call Get, Poll and Cancel themselves to pin down when a callback may run. Failures arrive
 * through the same callback, with ok false and a text in error.
 */
#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "support/TempDir.h"
#include "engine/net/LocalHttpServer.h"
#include "engine/net/SelfSignedCertificate.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using testing::LocalHttpServer;
using testsupport::TempDir;

// Polls as a frame loop would (every millisecond) until `done` or the time runs out.
bool PollUntil(HttpClient& client, const std::function<bool()>& done,
               std::chrono::milliseconds limit = 5s) {
    auto until = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so a result delivered by the last poll counts even
    // if the limit has passed meanwhile.
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        // Callbacks run inside this call on the same thread, so `done` can read what they write
        // without a lock.
        client.Poll();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Runs one GET to completion and answers its response.
std::optional<HttpResponse> Fetch(HttpClient& client, const std::string& url,
                                  const TransferOptions& options = {}) {
    std::optional<HttpResponse> response;
    client.Get(
        url, [&](HttpResponse r) { response = std::move(r); }, options);
    // The wait's own result is dropped: after a time-out the optional is still empty, which is why
    // callers assert on it before reading a field.
    PollUntil(client, [&] { return response.has_value(); });
    return response;
}

// Members are destroyed in reverse order, so the client drops its transfers before the server
// stops. Each test gets a new pair, so hit counts start at zero.
class HttpClientTest : public ::testing::Test {
protected:
    LocalHttpServer server_;
    HttpClient client_;
};

TEST_F(HttpClientTest, OkReplyCompletesOnTheMainThreadInPoll) {
    ASSERT_GT(server_.Port(), 0);
    std::optional<HttpResponse> response;
    std::thread::id callback_thread;
    HttpRequestId id = client_.Get(server_.Url("/hello"), [&](HttpResponse r) {
        callback_thread = std::this_thread::get_id();
        response = std::move(r);
    });
    // Id 0 must stay free to mean "no request yet", as a later test uses it.
    EXPECT_NE(id, 0u);
    EXPECT_EQ(client_.PendingCount(), 1u);
    // The transfer runs between polls, but only Poll() delivers.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(response.has_value());
    ASSERT_TRUE(PollUntil(client_, [&] { return response.has_value(); }));
    EXPECT_EQ(callback_thread, std::this_thread::get_id());
    EXPECT_TRUE(response->ok);
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->body, "hello body");
    EXPECT_EQ(response->error, "");
    EXPECT_EQ(client_.PendingCount(), 0u);
}

// An HTTP error is still a complete reply: status and body stay as the server sent them, ok turns
// false, and error is made from the code, so 404 gives "HTTP 404".
TEST_F(HttpClientTest, ErrorStatusKeepsStatusAndBody) {
    auto missing = Fetch(client_, server_.Url("/missing"));
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->ok);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(missing->body, "not here");
    EXPECT_EQ(missing->error, "HTTP 404");

    auto broken = Fetch(client_, server_.Url("/broken"));
    ASSERT_TRUE(broken);
    EXPECT_FALSE(broken->ok);
    EXPECT_EQ(broken->status, 500);
    EXPECT_EQ(broken->body, "server broke");
    EXPECT_EQ(broken->error, "HTTP 500");
}

// /cut announces 1000 bytes, sends 10 and closes. The status line had already arrived, so status
// stays 200 and only ok and error show the failure.
TEST_F(HttpClientTest, ReplyCutShortFails) {
    auto response = Fetch(client_, server_.Url("/cut"));
    ASSERT_TRUE(response);
    EXPECT_FALSE(response->ok);
    EXPECT_EQ(response->status, 200);
    EXPECT_NE(response->error.find("reply cut short"), std::string::npos) << response->error;
}

TEST_F(HttpClientTest, StalledReplyHitsTheNoProgressTimeOut) {
    TransferOptions options;
    // /stall sends three bytes and then goes quiet for up to 10 s, so this limit runs out long
    // before the server gives up.
    options.no_progress_timeout = 200ms;
    auto start = std::chrono::steady_clock::now();
    auto response = Fetch(client_, server_.Url("/stall"), options);
    auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(response);
    EXPECT_FALSE(response->ok);
    EXPECT_EQ(response->error, "no-progress time-out: no data for 200 ms");
    EXPECT_GE(elapsed, 200ms);
    // 3 s lies below both the 5 s limit of PollUntil and the 10 s stall, so only the client's own
    // time-out can have ended the transfer this early.
    EXPECT_LT(elapsed, 3s);
}

TEST_F(HttpClientTest, StalledReplyHitsTheTotalTimeOut) {
    TransferOptions options;
    // The no-progress limit must stay out of the way at 0: its message starts with "no-progress",
    // which the prefix check below would reject.
    options.no_progress_timeout = 0ms;
    options.total_timeout = 300ms;
    auto response = Fetch(client_, server_.Url("/stall"), options);
    ASSERT_TRUE(response);
    EXPECT_FALSE(response->ok);
    EXPECT_EQ(response->error.rfind("time-out: ", 0), 0u) << response->error;
}

TEST_F(HttpClientTest, RefusedConnectionFailsWithoutStatus) {
    int closed_port;
    {
        // Binding a port and giving it up again yields a number on which, in all likelihood,
        // nobody listens. The inner block makes the server stop before the request starts.
        LocalHttpServer gone;
        closed_port = gone.Port();
    }
    auto response = Fetch(client_, "http://127.0.0.1:" + std::to_string(closed_port) + "/hello");
    ASSERT_TRUE(response);
    EXPECT_FALSE(response->ok);
    // Status 0 means that no HTTP reply was received at all.
    EXPECT_EQ(response->status, 0);
    EXPECT_FALSE(response->error.empty());
}

TEST_F(HttpClientTest, UrlTextIsSentExactlyAsGiven) {
    // Each part would change if the client tidied the URL: collapsing "/a/.." gives "/echo/b%20c",
    // and decoding "%41%42%3d" gives "AB=". /echo sends back the raw target, so any such change
    // shows in the body.
    const std::string target = "/echo/a/../b%20c?q=%41%42%3d&x=%2b&empty=";
    auto response = Fetch(client_, server_.Url(target));
    ASSERT_TRUE(response);
    EXPECT_TRUE(response->ok) << response->error;
    EXPECT_EQ(response->body, target);
}

TEST_F(HttpClientTest, RedirectIsFollowed) {
    auto response = Fetch(client_, server_.Url("/redirect"));
    ASSERT_TRUE(response);
    EXPECT_TRUE(response->ok) << response->error;
    EXPECT_EQ(response->status, 200);
    // This body belongs to /hello, so the caller sees the end of the redirect and not the reply
    // that announced it.
    EXPECT_EQ(response->body, "hello body");
}

TEST_F(HttpClientTest, CancelledRequestNeverCallsBack) {
    bool called = false;
    HttpRequestId id = client_.Get(server_.Url("/stall"), [&](HttpResponse) { called = true; });
    client_.Poll();
    EXPECT_TRUE(client_.Cancel(id));
    // A cancelled id is no longer pending, so a second cancel answers false.
    EXPECT_FALSE(client_.Cancel(id));
    EXPECT_EQ(client_.PendingCount(), 0u);
    // Keeps polling for a while, to give a callback that was wrongly kept the chance to run.
    for (int i = 0; i < 50; ++i) {
        client_.Poll();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_FALSE(called);
}

TEST_F(HttpClientTest, CallbackMayCancelARequestFinishedInTheSamePoll) {
    // file:// transfers complete within one poll, so both finish together.
    TempDir dir;
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // the transfer reads it.
    std::ofstream(dir.File("a.txt")) << "a";
    // Captured by reference because the first callback is made before the second id exists. It
    // reads the id only when it runs in Poll, after the assignment below.
    HttpRequestId second = 0;
    bool cancelled = false;
    bool second_called = false;
    client_.Get("file://" + dir.File("a.txt"),
                [&](HttpResponse) { cancelled = client_.Cancel(second); });
    second =
        client_.Get("file://" + dir.File("a.txt"), [&](HttpResponse) { second_called = true; });
    client_.Poll();
    client_.Poll();
    // A transfer that has finished but whose callback has not run still counts as pending, so
    // Cancel answers true and must hold that callback back.
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(second_called);
    EXPECT_EQ(client_.PendingCount(), 0u);
}

TEST_F(HttpClientTest, CallbackMayStartAnotherRequest) {
    std::optional<HttpResponse> chained;
    client_.Get(server_.Url("/hello"), [&](HttpResponse first) {
        EXPECT_TRUE(first.ok);
        // This Get enters the client again while Poll is delivering, so delivery must cope with
        // the set of requests growing under it.
        client_.Get(server_.Url("/missing"), [&](HttpResponse r) { chained = std::move(r); });
    });
    ASSERT_TRUE(PollUntil(client_, [&] { return chained.has_value(); }));
    EXPECT_EQ(chained->status, 404);
}

TEST_F(HttpClientTest, DestructorCancelsEverything) {
    bool called = false;
    {
        HttpClient client;
        client.Get(server_.Url("/stall"), [&](HttpResponse) { called = true; });
        client.Poll();  // under way
        // Not polled since it was queued, so the destructor meets requests at different stages:
        // one started, one new and one bound to fail.
        client.Get(server_.Url("/hello"), [&](HttpResponse) { called = true; });
        client.Get("not a url", [&](HttpResponse) { called = true; });  // fails in a poll
        EXPECT_EQ(client.PendingCount(), 3u);
    }
    EXPECT_FALSE(called);
}

TEST_F(HttpClientTest, BadUrlFailsInALaterPoll) {
    bool called = false;
    std::optional<HttpResponse> response;
    client_.Get("no scheme at all", [&](HttpResponse r) {
        called = true;
        response = std::move(r);
    });
    // Even a URL that can be rejected at once must not call back from within Get, where the caller
    // does not have the id yet.
    EXPECT_FALSE(called);
    ASSERT_TRUE(PollUntil(client_, [&] { return called; }));
    EXPECT_FALSE(response->ok);
    EXPECT_FALSE(response->error.empty());
}

TEST_F(HttpClientTest, RequestWithoutCallbackStillRuns) {
    client_.Get(server_.Url("/hello"), nullptr);
    // With no callback to watch, the pending count is the client's only sign that the transfer
    // ended.
    ASSERT_TRUE(PollUntil(client_, [&] { return client_.PendingCount() == 0; }));
    EXPECT_EQ(server_.Hits(), 1);
}

TEST_F(HttpClientTest, FileUrlsReadLocalFiles) {
    TempDir dir;
    const std::string path = dir.File("packaged 包.txt");
    std::ofstream(path, std::ios::binary) << "packaged content";
    auto response = Fetch(client_, "file://" + path);
    ASSERT_TRUE(response);
    EXPECT_TRUE(response->ok) << response->error;
    // A file has no HTTP status, so success must be read from ok and not from status.
    EXPECT_EQ(response->status, 0);
    EXPECT_EQ(response->body, "packaged content");

    auto missing = Fetch(client_, "file://" + dir.File("absent.txt"));
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->ok);
    EXPECT_FALSE(missing->error.empty());
}

TEST(HttpClientTlsTest, SelfSignedCertificateIsRefused) {
    TempDir dir;
    ASSERT_TRUE(testing::WriteSelfSignedCertificate(dir.File("cert.pem"), dir.File("key.pem")));
    LocalHttpServer server(dir.File("cert.pem"), dir.File("key.pem"));
    ASSERT_GT(server.Port(), 0);
    HttpClient client;
    auto response = Fetch(client, server.Url("/hello"));
    ASSERT_TRUE(response);
    EXPECT_FALSE(response->ok);
    EXPECT_EQ(response->status, 0);
    EXPECT_EQ(response->error.rfind("TLS failure: ", 0), 0u) << response->error;
    // The certificate is refused during the handshake, before a request is sent, so no handler
    // runs.
    EXPECT_EQ(server.Hits(), 0);
}

}  // namespace
}  // namespace engine
