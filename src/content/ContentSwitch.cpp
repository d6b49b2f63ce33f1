/*
 * Replaces a content folder by renaming whole folders, driven by a small state machine. Step runs
 * Flush, Swap, Finish where two renames are needed, and Cleanup, one per call, and any failure
 * ends in a stage that refuses further work. The staging and retired names are derived from the
 * data path alone, so RecoverContentDir can tell from which folders exist how far an interrupted
 * switch got. CheckReplaceable guards the old folder before it is moved.
 */
#include "content/ContentSwitch.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "engine/log/Log.h"

namespace content {

namespace fs = std::filesystem;

namespace {

// Without this, "data/" would give "data/.staging", inside the folder to be replaced, instead of
// "data.staging" beside it. A lone "/" is kept.
fs::path WithoutTrailingSlash(const fs::path& path) {
    std::string text = path.string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

bool Exists(const fs::path& path) {
    std::error_code ec;
    // Looks at the name itself and does not follow links, so a link with a missing target still
    // counts as existing.
    return fs::exists(fs::symlink_status(path, ec));
}

// A path that does not exist is no error for remove_all, so callers need not check first.
ContentStatus RemoveTree(const fs::path& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
    if (ec) {
        return ContentStatus::Fail("cannot remove " + path.string() + ": " + ec.message());
    }
    return ContentStatus::Ok();
}

ContentStatus Rename(const fs::path& from, const fs::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return ContentStatus::Fail("cannot rename " + from.string() + " to " + to.string() + ": " +
                                   std::strerror(errno));
    }
    return ContentStatus::Ok();
}

// Makes a finished rename survive a power cut.
void SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

fs::path StagingPathFor(const fs::path& dataPath) {
    fs::path base = WithoutTrailingSlash(dataPath);
    return base.string() + ".staging";
}

fs::path RetiredPathFor(const fs::path& dataPath) {
    fs::path base = WithoutTrailingSlash(dataPath);
    return base.string() + ".old";
}

ContentStatus CheckReplaceable(const fs::path& dataPath, std::string_view what) {
    fs::path data = WithoutTrailingSlash(dataPath);
    std::error_code ec;
    // Links are not followed, so a link to a folder is refused as not being a folder.
    fs::file_status status = fs::symlink_status(data, ec);
    if (!fs::exists(status)) {
        return ContentStatus::Ok();
    }
    std::string message;
    // The order of the tests matters: if is_empty fails, `ec` is set and the second condition
    // turns false, which leads to the last branch and its error text rather than to the claim that
    // files.txt is missing.
    if (!fs::is_directory(status)) {
        message = std::string(what) + " " + data.string() + " is not a folder";
    } else if (!fs::is_empty(data, ec) && !ec && !fs::is_regular_file(data / "files.txt", ec)) {
        message = std::string(what) + " " + data.string() +
                  " holds files but no files.txt: it is not a content folder, so nothing in "
                  "it is replaced";
    } else if (ec) {
        message =
            "cannot look into " + std::string(what) + " " + data.string() + ": " + ec.message();
    }
    if (message.empty()) {
        return ContentStatus::Ok();
    }
    engine::Log::Error(message);
    return ContentStatus::Fail(message);
}

ContentStatus RecoverContentDir(const fs::path& dataPath) {
    fs::path data = WithoutTrailingSlash(dataPath);
    fs::path retired = RetiredPathFor(data);
    if (Exists(retired)) {
        // A retired folder without a data path means the crash came between the two renames, so
        // the old content goes back. With both present the new content had already arrived, and
        // the retired copy is only a leftover.
        if (!Exists(data)) {
            engine::Log::Warning("content switch was interrupted; restoring " + data.string());
            if (auto s = Rename(retired, data); !s) {
                return s;
            }
        } else if (auto s = RemoveTree(retired); !s) {
            return s;
        }
    }
    // Comes last and runs in each successful case: the staging name may hold a half-built set, or
    // the old content after an exchange.
    return RemoveTree(StagingPathFor(data));
}

ContentSwitch::Mode ContentSwitch::BestMode() {
#ifdef RENAME_EXCHANGE
    // Decided when compiling. Whether the file system can exchange folders shows only when Swap
    // tries it.
    return Mode::Exchange;
#else
    return Mode::TwoRenames;
#endif
}

ContentSwitch::ContentSwitch(fs::path staging, fs::path dataPath, Mode mode, bool durable)
    : staging_(WithoutTrailingSlash(staging)),
      dataPath_(WithoutTrailingSlash(dataPath)),
      mode_(mode),
      durable_(durable) {}

// Each case does its work and sets the next stage; the check after the switch then overrides that
// stage if the work failed.
ContentStatus ContentSwitch::Step() {
    ContentStatus status = ContentStatus::Ok();
    switch (step_) {
        case Stage::Flush:
            if (durable_) {
                int fd = ::open(staging_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                // syncfs writes out the whole file system holding the staging folder, which covers
                // all staged files with one call.
                if (fd < 0 || ::syncfs(fd) != 0) {
                    status = ContentStatus::Fail("cannot flush " + staging_.string() + ": " +
                                                 std::strerror(errno));
                }
                if (fd >= 0) {
                    ::close(fd);
                }
            }
            // Recorded once, because Swap chooses its path by it: with nothing to replace, a
            // single rename is enough and no retired folder arises.
            hadOldContent_ = Exists(dataPath_);
            if (status && hadOldContent_) {
                status = CheckReplaceable(dataPath_);
            }
            if (status) {
                step_ = Stage::Swap;
            }
            break;
        case Stage::Swap:
            if (!hadOldContent_) {
                status = Rename(staging_, dataPath_);
                step_ = Stage::Cleanup;
                break;
            }
#ifdef RENAME_EXCHANGE
            if (mode_ == Mode::Exchange) {
                // The data path is never absent this way: it names the old folder before the call
                // and the new one after it.
                if (::renameat2(AT_FDCWD, staging_.c_str(), AT_FDCWD, dataPath_.c_str(),
                                RENAME_EXCHANGE) == 0) {
                    step_ = Stage::Cleanup;
                    break;
                }
                // These two codes mean that the file system or the kernel does not support the
                // exchange. Other errors fail the switch with both folders still in place.
                if (errno != EINVAL && errno != ENOSYS) {
                    status = ContentStatus::Fail("cannot exchange " + staging_.string() + " with " +
                                                 dataPath_.string() + ": " + std::strerror(errno));
                    break;
                }
                // The file system cannot exchange; fall back to two renames.
                mode_ = Mode::TwoRenames;
            }
#endif
            // From here until Finish the data path does not exist, which is the state
            // RecoverContentDir repairs.
            status = Rename(dataPath_, RetiredPathFor(dataPath_));
            step_ = Stage::Finish;
            break;
        case Stage::Finish:
            status = Rename(staging_, dataPath_);
            if (!status) {
                // Put the old content back rather than leave no content at all.
                Rename(RetiredPathFor(dataPath_), dataPath_);
            }
            step_ = Stage::Cleanup;
            break;
        case Stage::Cleanup:
            if (durable_) {
                // A rename is recorded in the parent folder, so that is what gets synced, and
                // before the old content is deleted. A relative path such as "data" has no parent
                // part, hence ".".
                SyncFolder(dataPath_.parent_path().empty() ? fs::path(".")
                                                           : dataPath_.parent_path());
            }
            {
                // The new content is in place; leftovers are only disk space, removed again by
                // RecoverContentDir at the next start. After an exchange the old content sits
                // at the staging name.
                for (const fs::path& leftover : {staging_, RetiredPathFor(dataPath_)}) {
                    // A failed removal is only logged, since the switch itself has succeeded.
                    if (auto removed = RemoveTree(leftover); !removed) {
                        engine::Log::Warning(removed.error());
                    }
                }
                step_ = Stage::Done;
                break;
            }
        case Stage::Done:
            break;
        case Stage::Failed:
            return ContentStatus::Fail("content switch already failed");
    }
    if (!status) {
        // Needed because some cases set the next stage before their result is known; a failed
        // first rename in Swap would otherwise go on to Finish.
        step_ = Stage::Failed;
    }
    return status;
}

// Ends on failure too, because the failed stage never counts as done but makes Step return an
// error. It can take over a switch already begun with Step.
ContentStatus ContentSwitch::Run() {
    while (!Done()) {
        if (auto status = Step(); !status) {
            return status;
        }
    }
    return ContentStatus::Ok();
}

}  // namespace content
