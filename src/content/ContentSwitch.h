#pragma once
// The one place where content in the data path is replaced. New content is built whole in
// a staging folder beside the data path and then swapped in by renames, so after a crash
// at any point the data path holds wholly the old set, wholly the new one, or (on a first
// install) nothing; RecoverContentDir at start-up tidies what a crash left behind.
//
// A data path that is itself a mount point cannot be renamed (EBUSY, or EXDEV from the
// staging folder on another file system). Then what it holds is swapped instead: the new
// set is moved (or copied) into a hidden folder inside it, the old entries go to a second
// one, "files.txt" first, and the new entries come in, "files.txt" last. A third name marks
// that the old set is wholly out, so recovery knows whether to put it back or finish.

#include <filesystem>
#include <string_view>
#include <vector>

#include "content/ContentResult.h"

namespace content {

// "<data path>.staging" and "<data path>.old", beside the data path (same file system, so
// renames between them are atomic). A trailing "/" on the data path is ignored.
std::filesystem::path StagingPathFor(const std::filesystem::path& dataPath);
std::filesystem::path RetiredPathFor(const std::filesystem::path& dataPath);

// Whether `dataPath` may be replaced by new content: missing, empty, or holding a
// "files.txt". Anything else (a home folder, ".", a folder of photos named by mistake) is
// refused with a logged error, and nothing in it is touched.
// `what` names the folder in the message.
ContentStatus CheckReplaceable(const std::filesystem::path& dataPath,
                               std::string_view what = "the data path");

// Run once at start-up, before the data path is looked at: puts back old content that a
// crash between two renames left retired, and removes any staging folder.
ContentStatus RecoverContentDir(const std::filesystem::path& dataPath);

// Swaps a complete staging folder into the data path, one step at a time, so callers can
// spread the work over frames and tests can stop it anywhere.
class ContentSwitch {
public:
    enum class Mode {
        Exchange,    // one atomic exchange of the two folders (renameat2), then cleanup
        TwoRenames,  // data path -> retired, staging -> data path, then cleanup
    };
    // Exchange where the system has it.
    static Mode BestMode();

    // The renames that move a whole folder into, out of or across the data path, which a
    // mount point refuses. Returns 0, or -1 with errno set, as rename does; tests replace
    // it to fail the way a mount point makes it fail.
    enum class FolderOp {
        Exchange,    // staging <-> data path (renameat2 RENAME_EXCHANGE)
        RetireData,  // data path -> retired
        BringIn,     // staging -> the hidden staging folder inside the data path
    };
    using FolderRename = int (*)(FolderOp op, const char* from, const char* to);

    // `durable`: flush the staged files to disk before the switch, so a power cut cannot
    // leave renamed folders with unwritten files.
    ContentSwitch(std::filesystem::path staging, std::filesystem::path dataPath,
                  Mode mode = BestMode(), bool durable = true, FolderRename rename = nullptr);

    // Does the next step. After a failure nothing more is done and Done() stays false.
    ContentStatus Step();
    bool Done() const { return step_ == Stage::Done; }
    // Runs every remaining step.
    ContentStatus Run();

private:
    enum class Stage { Flush, Swap, Finish, InPlace, Cleanup, Done, Failed };
    // One step of the swap inside the data path.
    struct InPlaceOp {
        enum class Kind { BringIn, MakeDir, Move } kind;
        std::filesystem::path from;
        std::filesystem::path to;
    };
    void PlanInPlace(int why);
    ContentStatus InPlaceStep();
    ContentStatus BringIn();

    std::filesystem::path staging_;
    std::filesystem::path dataPath_;
    Mode mode_;
    bool durable_;
    FolderRename rename_;
    Stage step_ = Stage::Flush;
    bool hadOldContent_ = false;
    std::vector<InPlaceOp> inPlace_;
    size_t inPlaceNext_ = 0;
};

}  // namespace content
