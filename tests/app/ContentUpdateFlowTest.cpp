// The content update of a running GameManager against a real content server on 127.0.0.1:
// a signed update replaces the set whole and the next start runs its scripts; every fault
// (server errors, cut or stalled replies, wrong bytes, bad or missing signatures, unsafe
// manifest paths) ends in "更新失败!>" with the file and leaves the previous content whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "StartupWorld.h"
#include "base/AppConst.h"
#include "content/ContentFiles.h"
#include "content/ContentManifest.h"
#include "content/ContentOrigin.h"
#include "content/ContentPacker.h"
#include "content/ContentSignature.h"
#include "content/ContentSwitch.h"
#include "content/ContentTestSupport.h"
#include "content/ContentUpdate.h"
#include "engine/log/Log.h"
#include "support/LocalHttpServer.h"
#include "support/LuaWaits.h"
#include "support/Luagame.h"
#include "util/Util.h"

namespace luagame::testing {
namespace {

using namespace std::chrono_literals;
using Files = std::map<std::string, std::string>;
using content::testing::NewPrivateKeyPem;
using content::testing::Snapshot;

// Signs the exact bytes of `text`, so the result fits that text alone: a signature made over
// `manifest + "x"` does not match `manifest`. It comes back as a string so that Override() can
// serve it as the body of files.txt.sig.
std::string Signature(const std::string& text, const std::string& pem) {
    auto signature =
        content::SignManifest(std::vector<uint8_t>(text.begin(), text.end()), pem).value();
    return std::string(signature.begin(), signature.end());
}

// Serves a packed content folder under "/StreamingAssets/", with faults per file, and the
// game service's version check at "/version/info".
class ContentServer {
public:
    // NotFound and ServerError answer with an error status, CutShort and Stall start a good reply
    // and never finish it, and WrongBytes finishes one whose content is wrong.
    enum class Fault { None, NotFound, ServerError, CutShort, Stall, WrongBytes };

    explicit ContentServer(fs::path root) : root_(std::move(root)) {
        // The captured group is the path below the served folder, and it is the key of the fault
        // and override maps: "/StreamingAssets/lua/lua.unity3d" is looked up as "lua/lua.unity3d".
        server_.Routes().Get(R"(/StreamingAssets/(.+))",
                             [this](const httplib::Request& req, httplib::Response& res) {
                                 Serve(req.matches[1], res);
                             });
        // The whole target is kept, query string included, because the test checks the parameters
        // the client sent.
        server_.Routes().Get("/version/info",
                             [this](const httplib::Request& req, httplib::Response& res) {
                                 std::lock_guard lock(mutex_);
                                 versionQueries_.push_back(req.target);
                                 res.set_content(versionReply_, "application/json");
                             });
        // Started last, once both routes are in place.
        server_.Start();
    }
    // The flag is set under the mutex and the waiters are woken before Stop(), so a stalled reply
    // ends at once instead of sitting out its 10 s. Stop() is called here, not left to the
    // member's destructor, because the mutex, the condition variable and the maps are declared
    // after `server_` and so are destroyed before it, while its handlers use them.
    ~ContentServer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        server_.Stop();
    }
    std::string Host() const { return server_.BaseUrl(); }
    std::string WebUrl() const { return Host() + "/StreamingAssets/"; }
    // Returns a copy taken under the lock, since the handler appends from the server's thread.
    std::vector<std::string> VersionQueries() {
        std::lock_guard lock(mutex_);
        return versionQueries_;
    }

    // The fault holds for every request of `path` until Reset(), so a client that tries again
    // meets it again.
    void SetFault(const std::string& path, Fault fault) {
        std::lock_guard lock(mutex_);
        faults_[path] = fault;
    }
    // Serves `body` for `path` instead of the packed file.
    void Override(const std::string& path, std::string body) {
        std::lock_guard lock(mutex_);
        overrides_[path] = std::move(body);
    }
    // Forgets the request list along with the faults and overrides, so Requested() then tells of
    // one update only. `versionQueries_` and `onRequest` stay as they are.
    void Reset() {
        std::lock_guard lock(mutex_);
        faults_.clear();
        overrides_.clear();
        requested_.clear();
    }
    std::vector<std::string> Requested() {
        std::lock_guard lock(mutex_);
        return requested_;
    }
    // Runs on the server's thread before each reply.
    std::function<void(const std::string& path)> onRequest;

private:
    // Copies what it needs under the lock and does the slow work (the callback, reading the file,
    // replying) without it. An override replaces the packed file, and a fault set for the same
    // path still applies to the replaced body.
    void Serve(const std::string& path, httplib::Response& res) {
        Fault fault = Fault::None;
        std::optional<std::string> body;
        {
            std::lock_guard lock(mutex_);
            // Noted before the fault is looked at, so requests that end in an error are listed
            // too.
            requested_.push_back(path);
            if (auto f = faults_.find(path); f != faults_.end()) {
                fault = f->second;
            }
            if (auto o = overrides_.find(path); o != overrides_.end()) {
                body = o->second;
            }
        }
        // Called with the mutex released: it is not recursive, so a callback that used one of this
        // class's locking methods would otherwise deadlock.
        if (onRequest) {
            onRequest(path);
        }
        if (!body) {
            auto bytes = content::ReadFileBytes(root_ / path);
            // A file that cannot be read, or a path with "..", becomes a 404 whatever fault was
            // set. This also keeps the rule the switch relies on: past this point `body` is empty
            // only when the fault is NotFound, so the other cases may dereference it.
            if (!bytes || path.find("..") != std::string::npos) {
                fault = Fault::NotFound;
            } else {
                body = std::string(bytes.value().begin(), bytes.value().end());
            }
        }
        switch (fault) {
            case Fault::NotFound:
                res.status = 404;
                res.set_content("not found", "text/plain");
                return;
            case Fault::ServerError:
                res.status = 500;
                res.set_content("error", "text/plain");
                return;
            // XOR with a non-zero value changes the byte whatever it was. The body must not be
            // empty, as back() needs a last byte.
            case Fault::WrongBytes:
                // Same size, different bytes: only the MD5 can tell.
                body->back() = static_cast<char>(body->back() ^ 0x5a);
                break;
            case Fault::CutShort:
            case Fault::Stall: {
                // The provider runs after Serve() has returned and its locals are gone, so it
                // shares ownership of the bytes.
                auto full = std::make_shared<std::string>(*body);
                const bool stall = fault == Fault::Stall;
                // The full size is announced as the length, which is how the client can tell that
                // the half it receives is not the whole file.
                res.set_content_provider(
                    full->size(), "application/octet-stream",
                    [this, full, stall](size_t offset, size_t, httplib::DataSink& sink) {
                        // For a body of 1000 bytes the first call comes with offset 0 and sends
                        // 500. The next comes with offset 500 and goes on to the stall or straight
                        // to the cut.
                        if (offset == 0) {
                            return sink.write(full->data(), full->size() / 2);
                        }
                        if (stall) {
                            // Silent until the client gives up or the test ends (bounded).
                            std::unique_lock lock(mutex_);
                            // The wait is far longer than the 300 ms without progress that
                            // StartedWorld() allows, so the client is the one to give up.
                            // wait_for() releases the mutex meanwhile, so other requests are still
                            // served.
                            wake_.wait_for(lock, 10s, [this] { return stopping_; });
                        }
                        return false;  // drops the connection with the reply unfinished
                    });
                return;
            }
            case Fault::None:
                break;
        }
        // Reached without a fault and with WrongBytes, which has to look like a good reply.
        res.set_content(*body, "application/octet-stream");
    }

    fs::path root_;
    testsupport::LocalHttpServer server_;
    // Guards `stopping_`, the fault and override maps and both request lists, which the test's
    // thread and the server's threads share. `onRequest` is not covered, so set it only while no
    // update is running.
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::map<std::string, Fault> faults_;
    Files overrides_;
    std::vector<std::string> requested_;
    std::string versionReply_ = R"({"code":200,"msg":"ok","data":{"update_type":9000}})";
    std::vector<std::string> versionQueries_;
};

// Every file under `root` by its MD5, so a failure prints short.
Files Digests(const fs::path& root) {
    // Two of these maps are equal only if the same paths hold the same bytes, so an added or
    // missing file shows as well as a changed one.
    Files digests;
    for (const auto& [path, bytes] : Snapshot(root)) {
        digests[path] = content::Md5Hex(bytes);
    }
    return digests;
}

// What a packed folder delivers to the data path: everything but the built-in resources,
// which stay in the application package.
Files Delivered(const fs::path& packed) {
    Files digests = Digests(packed);
    // The "/" belongs to the prefix, so a file or folder whose name merely begins like the
    // resources folder is kept.
    std::erase_if(digests, [](const auto& entry) {
        return entry.first.rfind(std::string(content::kResourcesFolderName) + "/", 0) == 0;
    });
    return digests;
}

// The entries of the manifest at `folder`, path -> MD5.
std::map<std::string, std::string> ManifestAt(const fs::path& folder) {
    auto manifest =
        content::ContentManifest::Parse(Util::GetFileText(folder / content::kContentManifestName));
    std::map<std::string, std::string> entries;
    // Keyed by path, so the order of the manifest's lines plays no part in comparisons.
    for (const auto& entry : manifest.value().entries) {
        entries[entry.path] = entry.md5;
    }
    return entries;
}

// Sets up two content sets under one temporary folder: the packaged one in the application's
// StreamingAssets, and a newer signed one served over HTTP. A test starts a world on the first and
// then lets it update to the second. The AppConst switches are static, so they are set before each
// test and put back after it.
class ContentUpdateFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The older set, whose scripts report version 6; the tests tell the two sets apart by that
        // number.
        PackInto(DemoContentSource(), root_.Path() / "app" / "StreamingAssets");
        pem_ = NewPrivateKeyPem();
        publicKey_ = content::PublicKeyBase64(pem_).value();

        // The new set: version 7 of the scripts and a bundle the old set lacks.
        const fs::path source = root_.Path() / "new-src";
        // A copy is edited, so the demo content that other tests pack stays as it is.
        fs::copy(DemoContentSource(), source, fs::copy_options::recursive);
        content::testing::WriteText(source / "lua" / "Version.lua",
                                    "Version = {}\nfunction Version.GetVersion()\n"
                                    "    return 7\nend\n");
        // Packed as extra.unity3d, which the first test expects among the downloads.
        content::testing::WriteText(source / "bundles" / "extra" / "hello.txt", "hello");
        content::testing::WriteText(source / "lua" / "Logic" / "Updated.lua",
                                    "return 'the updated scripts'\n");
        content::PackOptions options;
        options.sourceDir = source;
        options.outDir = served_;
        options.signingKeyPem = pem_;
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs against
        // a half-packed server folder.
        ASSERT_TRUE(content::PackContent(options).ok());

        server_ = std::make_unique<ContentServer>(served_);
        AppConst::UpdateMode = true;
        AppConst::WebUrl = server_->WebUrl();
    }
    void TearDown() override {
        // Left set, these would send later tests in the same process to a server that is gone.
        AppConst::UpdateMode = false;
        AppConst::WebUrl.clear();
    }

    // The key can be pasted into the JSON unescaped because Base64 has neither quotes nor
    // backslashes.
    Settings WithPublicKey() const {
        return Settings::Parse(R"({"content":{"public_key":")" + publicKey_ + "\"}}", "test");
    }

    // A world started once with the packaged content, its transfers quick to give up.
    std::unique_ptr<StartupWorld> StartedWorld(Settings settings) {
        auto world = std::make_unique<StartupWorld>(root_.Path(), std::move(settings));
        // Set before Build(), so they hold from the first start on. A silent server trips the 300
        // ms limit long before the 5 s total, which keeps the stall cases short.
        world->services().contentTransfers.connect_timeout = 2s;
        world->services().contentTransfers.no_progress_timeout = 300ms;
        world->services().contentTransfers.total_timeout = 5s;
        world->Build();
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(world->RunUntil([] { return GameManager::initialize; }));
        return world;
    }

    // Starts the update and runs frames until it completes or fails (bounded).
    static bool RunUpdate(StartupWorld& world, engine::CapturedLog& log) {
        // The first start left this true, and the wait below would end before the update had done
        // anything.
        GameManager::initialize = false;
        world.Game()->StartTask(world.Game()->OnUpdateResource());
        // True says only that the update ended, by success or by failure; the caller has to check
        // which. Pass a fresh `log` for each update, since an earlier failure line in it would end
        // the wait at once.
        return world.RunUntilSlow(
            [&] {
                return GameManager::initialize ||
                       log.Contains(std::string("UpdateMessage: ") + content::kUpdateFailedMessage);
            },
            2000);
    }

    // Must stay the first member: `served_` is built from it, and being destroyed last it keeps
    // the folder in place until the server has stopped.
    testsupport::TempDir root_;
    fs::path served_ = root_.Path() / "server" / "StreamingAssets";
    std::string pem_;
    std::string publicKey_;
    std::unique_ptr<ContentServer> server_;
};

// Works out from the two manifests which files should be fetched, runs the update while watching
// the data path from the server's side, and then starts a second world on the same folder.
TEST_F(ContentUpdateFlowTest, SignedUpdateReplacesTheSetWholeAndTheNextStartRunsIt) {
    auto world = StartedWorld(WithPublicKey());
    const Files before = Digests(world->DataPath());
    const auto oldEntries = ManifestAt(world->DataPath());
    std::set<std::string> changed;
    for (const auto& [path, md5] : ManifestAt(served_)) {
        // A file counts as changed if it is new or its MD5 differs: extra.unity3d is new, while
        // lua/lua.unity3d differs through Version.lua and Updated.lua.
        if (oldEntries.count(path) == 0 || oldEntries.at(path) != md5) {
            changed.insert(path);
        }
    }
    // Makes sure there is both a replaced and an added file, or the comparisons below would prove
    // little.
    ASSERT_TRUE(changed.count("lua/lua.unity3d"));
    ASSERT_TRUE(changed.count("extra.unity3d"));

    // While files come in, the data path must stay wholly the old set.
    std::mutex seenLock;
    std::vector<Files> seen;
    server_->onRequest = [&](const std::string&) {
        // Digested on the server's thread while the client waits for its reply, so each snapshot
        // shows the data path in the middle of the update. The lock is needed only for the shared
        // vector.
        Files now = Digests(world->DataPath());
        std::lock_guard lock(seenLock);
        seen.push_back(std::move(now));
    };
    engine::CapturedLog log;
    ASSERT_TRUE(RunUpdate(*world, log));
    // The callback refers to locals of this test, which end before `server_` does.
    server_->onRequest = nullptr;
    EXPECT_TRUE(GameManager::initialize);
    EXPECT_TRUE(log.Contains("UpdateMessage: 更新完成!!"));
    EXPECT_FALSE(log.Contains(content::kUpdateFailedMessage));

    // Only the manifest, its signature and the changed files were fetched.
    std::vector<std::string> requested = server_->Requested();
    // Stops the test here, as `begin() + 2` below would otherwise run past the end.
    ASSERT_GE(requested.size(), 2u);
    // The manifest and its signature come before any content file, because the manifest decides
    // what to fetch.
    EXPECT_EQ(requested[0], "files.txt");
    EXPECT_EQ(requested[1], "files.txt.sig");
    // Compared as a set, so the order of the downloads is left open.
    EXPECT_EQ(std::set<std::string>(requested.begin() + 2, requested.end()), changed);
    // One snapshot for each request, so no request went by unwatched.
    ASSERT_EQ(seen.size(), requested.size());
    for (const Files& files : seen) {
        EXPECT_EQ(files, before);
    }
    EXPECT_EQ(Digests(world->DataPath()), Delivered(served_));
    // Neither the folder the new set was gathered in nor the one the old set was moved to may
    // remain.
    EXPECT_FALSE(fs::exists(content::StagingPathFor(world->DataPath())));
    EXPECT_FALSE(fs::exists(content::RetiredPathFor(world->DataPath())));

    // The running host keeps the scripts it opened; the next start runs the new ones
    // without extracting the older packaged content over them.
    EXPECT_EQ(world->Game()->GetLuaGameVersion(), 6);
    // Ends the first run, so that `next` comes up on the same folder as a new start would.
    world.reset();
    // Created before the second world, so it catches everything that start logs and the missing
    // "Unpacking:" line means something.
    engine::CapturedLog nextLog;
    StartupWorld next(root_.Path(), WithPublicKey());
    next.Build();
    ASSERT_TRUE(next.RunUntil([] { return GameManager::initialize; }));
    EXPECT_FALSE(nextLog.Contains("Unpacking:"));
    EXPECT_EQ(next.Game()->GetLuaGameVersion(), 7);
}

// One world goes through all the faults in turn, so each case also shows that the failure before
// it left the updater able to run again. A last update without faults then has to succeed.
TEST_F(ContentUpdateFlowTest, EveryFaultReportsTheFileAndLeavesThePreviousContentWhole) {
    using Fault = ContentServer::Fault;
    const std::string manifest = Util::GetFileText(served_ / content::kContentManifestName);
    // The added line is well formed and its MD5 is right for "evil", so only its path can be the
    // reason for refusal.
    const std::string unsafe =
        manifest + "../evil.txt|" + content::Md5Hex(std::string("evil")) + "\n";
    const std::string md5OfEvil = content::Md5Hex(std::string("evil"));
    // Includes the newline, so it can be appended to the manifest as a complete second copy of
    // that line.
    const std::string firstLine = manifest.substr(0, manifest.find('\n') + 1);
    std::string withoutScripts;
    // Relies on the manifest ending in a newline. Without one, find() gives npos, adding 1 makes
    // it 0, and the loop would start over for ever.
    for (size_t start = 0; start < manifest.size();) {
        size_t end = manifest.find('\n', start) + 1;
        std::string line = manifest.substr(start, end - start);
        if (line.rfind("lua/", 0) != 0) {
            withoutScripts += line;
        }
        start = end;
    }
    // Serves `text` as the manifest, signed with the right key.
    auto signedManifest = [&](std::string text) {
        // `text` is captured by value because the returned function runs long after this call. As
        // the signature is valid, a refusal must come from what the manifest says.
        return [this, text](ContentServer& s) {
            s.Override("files.txt", text);
            s.Override("files.txt.sig", Signature(text, pem_));
        };
    };
    // `file` is empty when the manifest itself could not be fetched, "files.txt" when the manifest
    // or its signature is refused, and otherwise the path of the failed download.
    struct Case {
        const char* name;
        std::function<void(ContentServer&)> arrange;
        std::string file;  // as reported after "更新失败!>"
    };
    // Has to be a file that differs between the sets: an unchanged one is not fetched, and its
    // fault would never be met.
    const std::string bundle = "lua/lua.unity3d";
    const std::vector<Case> cases = {
        {"manifest 404", [](ContentServer& s) { s.SetFault("files.txt", Fault::NotFound); }, ""},
        {"manifest stalled", [](ContentServer& s) { s.SetFault("files.txt", Fault::Stall); }, ""},
        {"file 404", [&](ContentServer& s) { s.SetFault(bundle, Fault::NotFound); }, bundle},
        {"file 500", [&](ContentServer& s) { s.SetFault(bundle, Fault::ServerError); }, bundle},
        {"file cut short", [&](ContentServer& s) { s.SetFault(bundle, Fault::CutShort); }, bundle},
        {"file stalled", [&](ContentServer& s) { s.SetFault(bundle, Fault::Stall); }, bundle},
        {"wrong MD5", [&](ContentServer& s) { s.SetFault(bundle, Fault::WrongBytes); }, bundle},
        {"missing signature",
         [](ContentServer& s) { s.SetFault("files.txt.sig", Fault::NotFound); }, "files.txt"},
        {"bad signature",
         [&](ContentServer& s) { s.Override("files.txt.sig", Signature(manifest + "x", pem_)); },
         "files.txt"},
        {"signature by another key",
         [&](ContentServer& s) {
             // A sound signature over the right text, so only the key is wrong.
             s.Override("files.txt.sig", Signature(manifest, NewPrivateKeyPem()));
         },
         "files.txt"},
        {"manifest line with ..", signedManifest(unsafe), "files.txt"},
        // Installed, these once wiped the content and no later start could run.
        {"empty manifest", signedManifest(""), "files.txt"},
        {"blank lines only", signedManifest("\n\n \r\n"), "files.txt"},
        {"manifest without the script bundles", signedManifest(withoutScripts), "files.txt"},
        // Refused as "missing 1 download(s)" once; the same rule as the extraction's now.
        {"duplicate path", signedManifest(manifest + firstLine), "files.txt"},
        {"a folder as a file", signedManifest(manifest + "lua/|" + md5OfEvil + "\n"), "files.txt"},
    };

    auto world = StartedWorld(WithPublicKey());
    const Files before = Digests(world->DataPath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Faults stay until cleared, so the last case's must go before the next is arranged.
        server_->Reset();
        c.arrange(*server_);
        engine::CapturedLog log;
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(RunUpdate(*world, log)) << "the update neither ended nor failed";
        // The limit lies above the 5 s total timeout and below the server's 10 s stall, so a
        // client that sat the stall out would fail here.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 8s);
        // No initialisation follows a failed update.
        EXPECT_FALSE(GameManager::initialize);
        // Collected whole rather than searched for, so that a second failure message or a
        // different file name also fails the case.
        std::vector<std::string> failures;
        for (const auto& entry : log.Entries()) {
            if (entry.text.starts_with("UpdateMessage: 更新失败!>")) {
                failures.push_back(entry.text);
            }
        }
        EXPECT_EQ(failures, std::vector<std::string>{"UpdateMessage: 更新失败!>" + c.file});
        // Compared with the state before the first case, so damage from any earlier case would
        // show too.
        EXPECT_EQ(Digests(world->DataPath()), before);
        EXPECT_FALSE(fs::exists(content::StagingPathFor(world->DataPath())));
        // Where "../evil.txt" would land if it were joined to the data folder.
        EXPECT_FALSE(fs::exists(root_.Path() / "evil.txt"));
        EXPECT_FALSE(fs::exists(root_.Path() / "data" / ".." / "evil.txt"));
        // Let a stalled reply's connection go before the next case.
        world->RunUntilSlow([] { return false; }, 20);
    }

    // With the faults gone the same update goes through, fetching the file whose
    // download was cut short or refused again in full.
    server_->Reset();
    engine::CapturedLog log;
    ASSERT_TRUE(RunUpdate(*world, log));
    EXPECT_TRUE(GameManager::initialize);
    // Lists only requests since Reset(), so finding the bundle here proves that nothing kept from
    // a failed attempt stood in for it.
    const auto requested = server_->Requested();
    EXPECT_NE(std::find(requested.begin(), requested.end(), bundle), requested.end());
    EXPECT_EQ(Digests(world->DataPath()), Delivered(served_));
}

TEST_F(ContentUpdateFlowTest, WithoutAPublicKeyTheUpdateIsRefusedAndStartUpGoesOn) {
    auto world = StartedWorld(Settings{});
    const Files before = Digests(world->DataPath());
    engine::CapturedLog log;
    ASSERT_TRUE(RunUpdate(*world, log));
    // Unlike a failed update, a refused one lets initialisation go on.
    EXPECT_TRUE(GameManager::initialize);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "content update refused"));
    EXPECT_FALSE(log.Contains(content::kUpdateFailedMessage));
    // The refusal comes before any request, so not even the manifest is fetched.
    EXPECT_TRUE(server_->Requested().empty());
    EXPECT_EQ(Digests(world->DataPath()), before);
}

// A script of the game runs the version check and then the signed update; the next start
// of the binary runs the updated scripts without extracting the packaged ones over them.
TEST_F(ContentUpdateFlowTest, ScriptsRunTheVersionCheckAndTheUpdateAndTheNextStartUsesIt) {
    const fs::path settings = root_.Path() / "settings.json";
    // The binary runs as a process of its own and does not see the AppConst values from SetUp(),
    // so the server's address, update mode and key reach it through this file.
    content::testing::WriteText(settings, R"({"service":{"host":")" + server_->Host() +
                                              R"(","version_key":"k","client_id":"C"},)" +
                                              R"("content":{"web_url":")" + server_->WebUrl() +
                                              R"(","update_mode":true,"public_key":")" +
                                              publicKey_ + R"("}})");
    const fs::path update = root_.Path() / "update.lua";
    // The script waits for the MD5 of the installed files.txt to change, which tells it that the
    // new set is in place. `before` is taken ahead of OnUpdateResource(), or a quick update could
    // be missed.
    content::testing::WriteText(update, testsupport::LuaWaitFor(40) + R"lua(
        local game = ManagerRegistry.GetManager("GameManager")
        assert(game:CheckIsUnpacking() == false)
        -- Without the fallback timer only the reply goes on, so the update that follows
        -- cannot be cancelled by a late reply.
        game:CheckVersion()
        waitFor("the version reply", function() return game.IsExcUnpacking end)
        local manifest = Util.DataPath .. "files.txt"
        local before = Util.md5file(manifest)
        game:OnUpdateResource()
        waitFor("the update", function() return Util.md5file(manifest) ~= before end)
        assert(#game.downloadFiles > 0)
        for _, file in ipairs(game.downloadFiles) do assert(game:IsDownOK(file), file) end
        print("update applied: " .. #game.downloadFiles .. " download(s)")
    )lua");
    using testsupport::operator+;
    // "--script" stands last so that each run can append its own script; everything else, the data
    // folder included, is the same for both.
    const std::vector<std::string> flags =
        testsupport::HeadlessIn(root_.Path()) +
        std::vector<std::string>{"--settings", settings.string(), "--script"};
    testsupport::LuagameRun first = testsupport::RunLuagame(flags + std::vector{update.string()});
    ASSERT_EQ(first.code, 0) << first.Output();
    EXPECT_NE(first.Output().find("update applied"), std::string::npos) << first.Output();
    EXPECT_NE(first.Output().find("CheckVersion: ok"), std::string::npos) << first.Output();
    EXPECT_NE(first.Output().find("UpdateMessage: 更新完成!!"), std::string::npos)
        << first.Output();
    const auto queries = server_->VersionQueries();
    ASSERT_EQ(queries.size(), 1u);
    // version_code=6 shows that the check ran on the packaged scripts; `k` and `C` are the values
    // from the settings file.
    EXPECT_NE(queries[0].find("game_id=1002&version_code=6&platform=1&key=k&cid=C"),
              std::string::npos)
        << queries[0];
    const Files inData = Digests(root_.Path() / "data");
    for (const auto& [path, md5] : ManifestAt(served_)) {
        // "(missing)" can never equal an MD5, so an absent file fails with a readable message and
        // at() is not called for it.
        EXPECT_EQ(inData.count(path) ? inData.at(path) : "(missing)", md5) << path;
    }

    // Runs in a second process, so what it finds can only come from what the first left on disk.
    const fs::path next = root_.Path() / "next.lua";
    content::testing::WriteText(next, R"(
        local game = ManagerRegistry.GetManager("GameManager")
        assert(game:GetLuaGameVersion() == 7, tostring(game:GetLuaGameVersion()))
        assert(require("Logic/Updated") == "the updated scripts")
        print("the updated content is in use")
    )");
    testsupport::LuagameRun second = testsupport::RunLuagame(flags + std::vector{next.string()});
    ASSERT_EQ(second.code, 0) << second.Output();
    EXPECT_NE(second.Output().find("the updated content is in use"), std::string::npos);
    // The build's own packaged content (version 6) differs, but is older than what the
    // update installed: the update stays.
    EXPECT_EQ(second.Output().find("Unpacking:"), std::string::npos) << second.Output();
    EXPECT_EQ(second.Output().find("installing the packaged content"), std::string::npos);
    // The installed set has to be recorded as coming from an update, not from the package.
    EXPECT_EQ(content::ReadContentOrigin(root_.Path() / "data"), content::ContentOrigin::Update);
}

}  // namespace
}  // namespace luagame::testing
