/*
 * Downloads from a local HTTP server into a temporary folder and checks the result fields as well
 * as what is left on disk. The data goes to a temporary file beside the destination, which takes
 * the final name only once the download is complete. So after a failure the destination is absent
 * or still holds its old content, and the folder listing shows no leftovers. Server, folder and
 * downloader are members of the fixture, so each test starts with new ones.
 */
#include "engine/net/FileDownloader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/FileSizeLimit.h"
#include "support/TempDir.h"
#include "engine/net/LocalHttpServer.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using testing::LocalHttpServer;
using testsupport::TempDir;

// Reads bytes without newline translation. A file that can't be opened gives an empty string, not
// an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class FileDownloaderTest : public ::testing::Test {
protected:
    // Names in the folder, so a test sees any temporary file left behind.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.Path())) {
            names.push_back(entry.path().filename().string());
        }
        // The directory iterator promises no order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }

    LocalHttpServer server_;
    TempDir dir_;
    // Members are initialised in the order they are declared, so dir_ must stay above this line.
    std::string destination_ = dir_.File("lua.unity3d");
    FileDownloader downloader_;
};

TEST_F(FileDownloaderTest, CompleteDownloadIsRenamedIntoPlace) {
    // Stops here if the server has no port, since the failures after that would say nothing about
    // the downloader.
    ASSERT_GT(server_.Port(), 0);
    DownloadResult result = downloader_.Download(server_.Url("/big"), destination_);
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.bytes, LocalHttpServer::kBigSize);
    EXPECT_EQ(ReadFile(destination_), LocalHttpServer::BigBody());
    EXPECT_EQ(Entries(), std::vector<std::string>{"lua.unity3d"});
}

TEST_F(FileDownloaderTest, CompleteDownloadReplacesAnOlderFile) {
    // The unnamed stream closes at the end of the statement, so the old content is on disk before
    // the download starts.
    std::ofstream(destination_) << "old";
    DownloadResult first = downloader_.Download(server_.Url("/hello"), destination_);
    ASSERT_TRUE(first.ok) << first.error;
    EXPECT_EQ(ReadFile(destination_), "hello body");
    // The same downloader again, keeping its connection.
    DownloadResult second = downloader_.Download(server_.Url("/big"), destination_);
    ASSERT_TRUE(second.ok) << second.error;
    EXPECT_EQ(ReadFile(destination_), LocalHttpServer::BigBody());
    EXPECT_EQ(Entries(), std::vector<std::string>{"lua.unity3d"});
}

TEST_F(FileDownloaderTest, ErrorStatusLeavesNoFile) {
    for (const char* path : {"/missing", "/broken"}) {
        DownloadResult result = downloader_.Download(server_.Url(path), destination_);
        EXPECT_FALSE(result.ok);
        // The message is built from the status reported, and the two checks after the loop pin the
        // actual codes.
        EXPECT_EQ(result.error, "HTTP " + std::to_string(result.status));
        EXPECT_TRUE(Entries().empty()) << path;
    }
    EXPECT_EQ(downloader_.Download(server_.Url("/missing"), destination_).status, 404);
    EXPECT_EQ(downloader_.Download(server_.Url("/broken"), destination_).status, 500);
}

TEST_F(FileDownloaderTest, FailureLeavesAnOlderFileAsItWas) {
    std::ofstream(destination_) << "old";
    // The reply breaks off partway. Writing straight to the destination would already have
    // destroyed the old content.
    EXPECT_FALSE(downloader_.Download(server_.Url("/cut"), destination_).ok);
    EXPECT_EQ(ReadFile(destination_), "old");
    EXPECT_EQ(Entries(), std::vector<std::string>{"lua.unity3d"});
}

TEST_F(FileDownloaderTest, ReplyCutShortLeavesNoFile) {
    DownloadResult result = downloader_.Download(server_.Url("/cut"), destination_);
    EXPECT_FALSE(result.ok);
    // The status line arrived before the connection broke, so status is 200 although the download
    // failed. Callers must go by ok.
    EXPECT_EQ(result.status, 200);
    // On failure, bytes counts what did arrive.
    EXPECT_EQ(result.bytes, LocalHttpServer::kCutSent);
    EXPECT_NE(result.error.find("reply cut short"), std::string::npos) << result.error;
    EXPECT_TRUE(Entries().empty());
}

TEST_F(FileDownloaderTest, StalledReplyHitsTheNoProgressTimeOut) {
    DownloadOptions options;
    options.no_progress_timeout = 200ms;
    auto start = std::chrono::steady_clock::now();
    DownloadResult result = downloader_.Download(server_.Url("/stall"), destination_, options);
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "no-progress time-out: no data for 200 ms");
    // The lower bound catches giving up too early, and the upper one leaves room for the coarse
    // polling.
    EXPECT_GE(elapsed, 200ms);
    EXPECT_LT(elapsed, 3s);  // libcurl's easy loop looks about once a second
    EXPECT_TRUE(Entries().empty());
}

TEST_F(FileDownloaderTest, StalledReplyHitsTheTotalTimeOut) {
    DownloadOptions options;
    // Zero turns the no-progress limit off, so the total limit is the one that has to end the
    // stall.
    options.no_progress_timeout = 0ms;
    options.total_timeout = 300ms;
    DownloadResult result = downloader_.Download(server_.Url("/stall"), destination_, options);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error.rfind("time-out: ", 0), 0u) << result.error;
    EXPECT_TRUE(Entries().empty());
}

TEST_F(FileDownloaderTest, FailedWriteLeavesNoFile) {
    // Declared outside the block so that it outlives the limit, which ends with the block, before
    // the checks run.
    DownloadResult result;
    {
        testsupport::FileSizeLimit limit(1000);  // as a full disk would
        result = downloader_.Download(server_.Url("/big"), destination_);
    }
    EXPECT_FALSE(result.ok);
    // The message names the temporary file, whose name is the destination plus ".part-" and a
    // suffix.
    EXPECT_EQ(result.error.rfind("cannot write " + destination_ + ".part-", 0), 0u) << result.error;
    EXPECT_NE(result.error.find("File too large"), std::string::npos) << result.error;
    EXPECT_TRUE(Entries().empty());
}

TEST_F(FileDownloaderTest, MissingFolderFailsBeforeAnyTransfer) {
    std::string destination = dir_.File("no/such/folder/file");
    DownloadResult result = downloader_.Download(server_.Url("/hello"), destination);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "cannot create a temporary file beside " + destination +
                                ": No such file or directory");
    // No request reached the server, so the temporary file is created before the transfer starts.
    EXPECT_EQ(server_.Hits(), 0);
}

TEST_F(FileDownloaderTest, CancelFlagStopsTheDownload) {
    // Written by one thread while the download reads it in another, hence atomic. The options hold
    // just a pointer, so the flag must outlive the download.
    std::atomic<bool> cancel{false};
    DownloadOptions options;
    options.cancel = &cancel;
    // Download blocks the test's own thread, so the flag has to be set from a second one. The 100
    // ms let the transfer reach its stall first.
    std::thread canceller([&] {
        std::this_thread::sleep_for(100ms);
        cancel = true;
    });
    DownloadResult result = downloader_.Download(server_.Url("/stall"), destination_, options);
    // The thread uses the flag by reference, and destroying a thread that is still joinable would
    // end the program.
    canceller.join();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "cancelled");
    EXPECT_TRUE(Entries().empty());
}

TEST_F(FileDownloaderTest, FileUrlCopiesAFile) {
    TempDir source;
    // The space in the name goes into the URL unescaped, and the copy must still work.
    std::ofstream(source.File("packaged file.txt")) << "packaged";
    DownloadResult result =
        downloader_.Download("file://" + source.File("packaged file.txt"), destination_);
    EXPECT_TRUE(result.ok) << result.error;
    // A file URL has no HTTP reply, so status stays 0 even on success.
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(ReadFile(destination_), "packaged");

    DownloadResult missing = downloader_.Download("file://" + source.File("none"), destination_);
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.error.empty());
    // The failed second copy leaves the result of the first in place.
    EXPECT_EQ(ReadFile(destination_), "packaged");
}

}  // namespace
}  // namespace engine
