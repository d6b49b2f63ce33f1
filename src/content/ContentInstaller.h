#pragma once
// Extracts the packaged content into the data path, atomically: the new set is built in a
// staging folder beside the data path, every file checked against its MD5 in "files.txt",
// the manifest written last, and only then swapped in by ContentSwitch. A crash at any
// point leaves the data path wholly old (or absent on a first install) or wholly new.
//
// The installer is steppable: Step(budget) does work until the budget is used or it waits
// for a read, then returns, so a frame task can call it once per frame with about 8 ms.

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "content/ContentManifest.h"
#include "content/ContentResult.h"
#include "content/ContentSwitch.h"
#include "content/PackagedContentSource.h"

namespace content {

// "Unpacking: n/N", the loading screen's text while extracting.
std::string UnpackingProgressText(size_t index, size_t total);
inline constexpr const char* kUnpackingFileMessage = "正在解包文件:>";
inline constexpr const char* kUnpackCompleteMessage = "解包完成!!!";

struct InstallProgress {
    size_t index = 0;  // 1-based number of the file about to be extracted
    size_t total = 0;  // lines in "files.txt"
    std::string path;  // its relative path
};

struct InstallOptions {
    // Reads started ahead of the file being written; lets a source that completes next
    // frame still deliver many files per frame.
    size_t readAhead = 8;
    ContentSwitch::Mode switchMode = ContentSwitch::BestMode();
    bool durable = true;                                 // see ContentSwitch
    ContentSwitch::FolderRename folderRename = nullptr;  // the system's; see ContentSwitch
    // Paths the packaged "files.txt" must list (the start's script bundles).
    std::vector<std::string> requiredFiles;
};

class ContentInstaller {
public:
    enum class State { Running, Succeeded, Failed };
    using ProgressCallback = std::function<void(const InstallProgress&)>;

    // `source` must outlive the installer. `onProgress` is called once per manifest line,
    // in order, just before that file is checked and written.
    ContentInstaller(std::filesystem::path dataPath, PackagedContentSource& source,
                     ProgressCallback onProgress = {}, InstallOptions options = {});
    ContentInstaller(const ContentInstaller&) = delete;
    ContentInstaller& operator=(const ContentInstaller&) = delete;

    // Works until `budget` has passed (at least one unit of work per call) or until it
    // waits for a read. A zero budget does exactly one unit, which tests use to stop the
    // installer anywhere. Files the source has as plain local files go a batch per unit,
    // copied on several threads.
    State Step(std::chrono::microseconds budget);
    // Steps until done; only for sources that complete their reads at once.
    State RunToEnd();

    State state() const { return state_; }
    // Why the install failed (empty otherwise); already logged as an error.
    const std::string& error() const { return error_; }
    // Where a failure lies: the packaged content (damaged: reinstalling helps) or the data
    // path (it cannot be written as needed: reinstalling does not help).
    enum class Fault { None, Package, DataPath };
    Fault fault() const { return fault_; }

private:
    enum class Phase { Prepare, RequestManifest, WaitManifest, Files, WriteManifest, Switch };
    struct PendingRead {
        bool done = false;
        PackagedReadResult result;
    };
    enum class Progress { Worked, Waiting };

    Progress DoUnit();
    Progress DoFileUnit();
    bool CopyLocalBatch();
    std::shared_ptr<PendingRead> StartRead(const std::string& path);
    void Fail(std::string message);
    void FailWriting(std::string message);
    ContentStatus EnsureFolder(const std::filesystem::path& folder);

    std::filesystem::path dataPath_;
    std::filesystem::path staging_;
    PackagedContentSource& source_;
    ProgressCallback onProgress_;
    InstallOptions options_;
    State state_ = State::Running;
    Phase phase_ = Phase::Prepare;
    std::string error_;
    Fault fault_ = Fault::None;

    std::shared_ptr<PendingRead> manifestRead_;
    std::vector<uint8_t> manifestBytes_;
    ContentManifest manifest_;
    std::deque<std::shared_ptr<PendingRead>> reads_;  // reads for files [next_, requested_)
    size_t next_ = 0;
    size_t requested_ = 0;
    bool announced_ = false;  // progress sent for next_
    std::set<std::filesystem::path> folders_;
    std::unique_ptr<ContentSwitch> switch_;
};

}  // namespace content
