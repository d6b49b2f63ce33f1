/*
 * Replaces the content of a data path by renames, one step per call, and repairs a replacement
 * that was cut short. Step walks through the stages: flush the staged files, check and swap, then
 * clean up. The swap is a single exchange, two renames, or, when the folder itself cannot be
 * renamed, a planned list of moves inside it. The names left on disk are the only record of
 * progress, so RecoverContentDir can work after a restart from them alone; a change to the order
 * of the renames must be matched there.
 */
#include "content/ContentSwitch.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "content/ContentPath.h"
#include "engine/log/Log.h"

namespace content {

namespace fs = std::filesystem;

namespace {

// Turns "/srv/data/" into "/srv/data", so that an added suffix names a sibling,
// "/srv/data.staging", and not an entry inside the folder. The size check keeps "/" itself from
// becoming empty.
fs::path WithoutTrailingSlash(const fs::path& path) {
    std::string text = path.string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

// Looks at the name itself without following a symbolic link, so a link whose target is gone still
// counts as there.
bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// A path that does not exist is no error for remove_all, so callers need not look first.
ContentStatus RemoveTree(const fs::path& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
    if (ec) {
        return ContentStatus::Fail("cannot remove " + path.string() + ": " + ec.message());
    }
    return ContentStatus::Ok();
}

// As rename does, this replaces a file or an empty folder at the target, but fails on a folder
// that still holds entries.
ContentStatus Rename(const fs::path& from, const fs::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return ContentStatus::Fail("cannot rename " + from.string() + " to " + to.string() + ": " +
                                   std::strerror(errno));
    }
    return ContentStatus::Ok();
}

// Makes a finished rename survive a power cut.
void SyncFolder(const fs::path& folder) {
    // A rename changes the entries of the parent folder, so that folder is what must be flushed.
    // This is best effort: the rename is already done, and a failure here is not reported.
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

constexpr const char* kManifest = "files.txt";

// The rename used when the constructor gets none. Without RENAME_EXCHANGE at build time it answers
// ENOSYS, which Step takes as the sign to use two renames.
int SystemFolderRename(ContentSwitch::FolderOp op, const char* from, const char* to) {
    if (op == ContentSwitch::FolderOp::Exchange) {
#ifdef RENAME_EXCHANGE
        return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE);
#else
        errno = ENOSYS;
        return -1;
#endif
    }
    return ::rename(from, to);
}

// What a mount point answers when it is to be renamed, or renamed across.
bool IsMountRefusal(int error) {
    return error == EBUSY || error == EXDEV;
}

// The entries of `folder` but the hidden folders of a swap, sorted so every run moves them
// in one order.
std::vector<std::string> EntryNames(const fs::path& folder, std::error_code& ec) {
    std::vector<std::string> names;
    // An error ends the loop and stays in ec, with the names found so far returned, so an empty
    // result means an empty folder only when ec is clear.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!IsSwitchFolderName(name)) {
            names.push_back(std::move(name));
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Moves every entry of `from` into `to`, "files.txt" last.
ContentStatus MoveAllInto(const fs::path& from, const fs::path& to) {
    // The names are all collected before the first rename, so the moves do not disturb the
    // listing. A failure leaves the entries moved so far where they are, and a later call goes on
    // with the rest.
    std::error_code ec;
    std::vector<std::string> names = EntryNames(from, ec);
    if (ec) {
        return ContentStatus::Fail("cannot list " + from.string() + ": " + ec.message());
    }
    // The partition is stable, so a, files.txt, z becomes a, z, files.txt and the other names stay
    // sorted.
    std::stable_partition(names.begin(), names.end(),
                          [](const std::string& name) { return name != kManifest; });
    for (const std::string& name : names) {
        if (auto s = Rename(from / name, to / name); !s) {
            return s;
        }
    }
    return ContentStatus::Ok();
}

// Puts back the old content, or finishes the new, after a swap inside the data path was
// cut short; removes the hidden folders.
ContentStatus RecoverInPlace(const fs::path& data) {
    // The hidden names tell how far the swap came. With the retiring folder there, the old set was
    // still on its way out and no new entry had come in, so moving it back meets no new file. With
    // the retired folder there, the old set was wholly out, so the new one is finished. With
    // neither, the old entries were not yet touched and only the inner staging folder has to go.
    const fs::path inner = data / kInnerStagingName;
    const fs::path retiring = data / kInnerRetiringName;
    const fs::path retired = data / kInnerRetiredName;
    if (Exists(retiring)) {
        engine::Log::Warning("content switch inside " + data.string() +
                             " was interrupted; restoring the old content");
        if (auto s = MoveAllInto(retiring, data); !s) {
            return s;
        }
        if (auto s = RemoveTree(retiring); !s) {
            return s;
        }
    } else if (Exists(retired)) {
        if (Exists(inner)) {
            engine::Log::Warning("content switch inside " + data.string() +
                                 " was interrupted; finishing the new content");
            if (auto s = MoveAllInto(inner, data); !s) {
                return s;
            }
        }
        // Removed only after the new entries are in. If it went earlier and a crash followed, the
        // next run would find neither marker and delete the inner folder with new entries still in
        // it.
        if (auto s = RemoveTree(retired); !s) {
            return s;
        }
    }
    return RemoveTree(inner);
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
    // The link itself is examined, so a data path that is a symbolic link is refused as not being
    // a folder, even when it points to one.
    fs::file_status status = fs::symlink_status(data, ec);
    if (!fs::exists(status)) {
        return ContentStatus::Ok();
    }
    // Stays empty when nothing speaks against replacing. Hidden swap folders do not count as
    // entries, so a folder holding only those passes as empty, while a files.txt that is itself a
    // folder does not make the path a content folder.
    std::string message;
    if (!fs::is_directory(status)) {
        message = std::string(what) + " " + data.string() + " is not a folder";
    } else if (!EntryNames(data, ec).empty() && !ec &&
               !fs::is_regular_file(data / "files.txt", ec)) {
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

// A retired folder without a data path means the crash fell between the two renames, so the old
// content goes back. With both there, the second rename was done and the retired folder is a mere
// leftover.
ContentStatus RecoverContentDir(const fs::path& dataPath) {
    fs::path data = WithoutTrailingSlash(dataPath);
    fs::path retired = RetiredPathFor(data);
    if (Exists(retired)) {
        if (!Exists(data)) {
            engine::Log::Warning("content switch was interrupted; restoring " + data.string());
            if (auto s = Rename(retired, data); !s) {
                return s;
            }
        } else if (auto s = RemoveTree(retired); !s) {
            return s;
        }
    }
    // Comes after the old content is back. The staging name holds either new content that was
    // never swapped in or, after an exchange, the old content, so neither is needed.
    if (auto s = RemoveTree(StagingPathFor(data)); !s) {
        return s;
    }
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(data, ec))) {
        return RecoverInPlace(data);
    }
    return ContentStatus::Ok();
}

// Decided when building. Whether the file system can exchange shows only at the call, and Step
// falls back if it cannot.
ContentSwitch::Mode ContentSwitch::BestMode() {
#ifdef RENAME_EXCHANGE
    return Mode::Exchange;
#else
    return Mode::TwoRenames;
#endif
}

// Trailing slashes are cut because the parent of "/srv/data/" would come out as "/srv/data" and
// not "/srv", and Cleanup would then flush the wrong folder.
ContentSwitch::ContentSwitch(fs::path staging, fs::path dataPath, Mode mode, bool durable,
                             FolderRename rename)
    : staging_(WithoutTrailingSlash(staging)),
      dataPath_(WithoutTrailingSlash(dataPath)),
      mode_(mode),
      durable_(durable),
      rename_(rename ? rename : &SystemFolderRename) {}

// Only writes the list of operations; InPlaceStep carries them out one per call. With old entries
// a and files.txt and new entries b and files.txt the list has seven: bring in, make the retiring
// folder, move out files.txt, move out a, rename retiring to retired, move in b, move in
// files.txt.
void ContentSwitch::PlanInPlace(int why) {
    engine::Log::Warning("the data path " + dataPath_.string() +
                         " cannot be replaced as a folder (" + std::strerror(why) +
                         "; it is likely a mount point): replacing what it holds instead");
    const fs::path inner = dataPath_ / kInnerStagingName;
    const fs::path retiring = dataPath_ / kInnerRetiringName;
    std::error_code ec;
    std::vector<std::string> oldNames = EntryNames(dataPath_, ec);
    // Read from the staging folder because the inner one does not exist yet; bringing it in keeps
    // the names, so they serve for the moves out of it.
    std::vector<std::string> newNames = EntryNames(staging_, ec);
    inPlace_.clear();
    inPlaceNext_ = 0;
    inPlace_.push_back({InPlaceOp::Kind::BringIn, staging_, inner});
    inPlace_.push_back({InPlaceOp::Kind::MakeDir, {}, retiring});
    // The old manifest goes first, so the data path is never taken for complete content
    // while entries move; the new one comes last.
    std::stable_partition(oldNames.begin(), oldNames.end(),
                          [](const std::string& name) { return name == kManifest; });
    for (const std::string& name : oldNames) {
        inPlace_.push_back({InPlaceOp::Kind::Move, dataPath_ / name, retiring / name});
    }
    // The turning point of the swap: a break before this rename is undone to the old content, a
    // break after it is carried on to the new. It must stay between the last move out and the
    // first move in.
    inPlace_.push_back({InPlaceOp::Kind::Move, retiring, dataPath_ / kInnerRetiredName});
    std::stable_partition(newNames.begin(), newNames.end(),
                          [](const std::string& name) { return name != kManifest; });
    for (const std::string& name : newNames) {
        inPlace_.push_back({InPlaceOp::Kind::Move, inner / name, dataPath_ / name});
    }
}

// Into the data path's own file system: a rename where it can, else a copy.
ContentStatus ContentSwitch::BringIn() {
    const fs::path inner = dataPath_ / kInnerStagingName;
    // A folder left from before would make the rename fail if it held entries, or mix its files
    // into the copy.
    if (auto s = RemoveTree(inner); !s) {
        return s;
    }
    if (rename_(FolderOp::BringIn, staging_.c_str(), inner.c_str()) == 0) {
        return ContentStatus::Ok();
    }
    // Saved at once, since later calls may overwrite errno.
    const int error = errno;
    if (!IsMountRefusal(error)) {
        return ContentStatus::Fail("cannot move " + staging_.string() + " into " +
                                   dataPath_.string() + ": " + std::strerror(error));
    }
    std::error_code ec;
    // Reached when staging lies on another file system than the data path, as with a mounted data
    // path and its sibling folder. A partial copy is removed again on failure.
    fs::copy(staging_, inner, fs::copy_options::recursive, ec);
    if (ec) {
        RemoveTree(inner);
        return ContentStatus::Fail("cannot copy the new content into " + dataPath_.string() + ": " +
                                   ec.message());
    }
    if (durable_) {
        // The Flush stage wrote out the staging folder's file system; the copy lies on another one
        // and needs its own flush before old entries move out.
        int fd = ::open(inner.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool synced = fd >= 0 && ::syncfs(fd) == 0;
        const int cause = errno;
        if (fd >= 0) {
            ::close(fd);
        }
        if (!synced) {
            RemoveTree(inner);
            return ContentStatus::Fail("cannot flush " + inner.string() + ": " +
                                       std::strerror(cause));
        }
    }
    // The copy is complete by now, so a staging folder that cannot be removed is only logged, and
    // Cleanup tries it again.
    if (auto removed = RemoveTree(staging_); !removed) {
        engine::Log::Warning(removed.error());
    }
    return ContentStatus::Ok();
}

// Must be called only while operations remain; Step leaves the InPlace stage as soon as the last
// one succeeds.
ContentStatus ContentSwitch::InPlaceStep() {
    const InPlaceOp& op = inPlace_[inPlaceNext_];
    ContentStatus status = ContentStatus::Ok();
    switch (op.kind) {
        case InPlaceOp::Kind::BringIn:
            status = BringIn();
            break;
        case InPlaceOp::Kind::MakeDir: {
            std::error_code ec;
            fs::create_directory(op.to, ec);
            if (ec) {
                status =
                    ContentStatus::Fail("cannot create " + op.to.string() + ": " + ec.message());
            }
            break;
        }
        case InPlaceOp::Kind::Move:
            status = Rename(op.from, op.to);
            break;
    }
    if (!status) {
        // Back to the old content (or on to the new once the old is wholly out), so
        // nothing half-done is left in the data path or beside it.
        if (auto recovered = RecoverInPlace(dataPath_); !recovered) {
            engine::Log::Error(recovered.error());
        }
        // The staged files are gone after a failure, so a new attempt has to build them again. The
        // caller gets the first failure even where recovery went on to finish the new content.
        RemoveTree(staging_);
        return status;
    }
    ++inPlaceNext_;
    // The moves changed entries of the data path itself, so it is flushed here; Cleanup flushes
    // only its parent.
    if (durable_ && inPlaceNext_ == inPlace_.size()) {
        SyncFolder(dataPath_);
    }
    return status;
}

// Goes Flush, Swap, Cleanup, Done when one rename or exchange is enough; two renames add Finish
// after Swap, and a mount point adds InPlace, which repeats until its list is used up. A stage may
// set the next one even on failure, because the check at the end then overrides it with Failed.
ContentStatus ContentSwitch::Step() {
    ContentStatus status = ContentStatus::Ok();
    switch (step_) {
        case Stage::Flush:
            if (durable_) {
                int fd = ::open(staging_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                if (fd < 0 || ::syncfs(fd) != 0) {
                    status = ContentStatus::Fail("cannot flush " + staging_.string() + ": " +
                                                 std::strerror(errno));
                }
                if (fd >= 0) {
                    ::close(fd);
                }
            }
            // Looked up just before the swap and not in the constructor, so files that appeared
            // while the content was being staged are still checked.
            hadOldContent_ = Exists(dataPath_);
            if (status && hadOldContent_) {
                status = CheckReplaceable(dataPath_);
            }
            if (status) {
                step_ = Stage::Swap;
            }
            break;
        case Stage::Swap:
            // With nothing to retire a single rename is enough, whatever the mode.
            if (!hadOldContent_) {
                status = Rename(staging_, dataPath_);
                step_ = Stage::Cleanup;
                break;
            }
            if (mode_ == Mode::Exchange) {
                if (rename_(FolderOp::Exchange, staging_.c_str(), dataPath_.c_str()) == 0) {
                    step_ = Stage::Cleanup;
                    break;
                }
                // Nothing has moved when the exchange fails, so each way on starts from the
                // untouched old content: a mount refusal leads to the plan inside the folder,
                // EINVAL or ENOSYS to two renames in this same call, and other errors end the
                // switch.
                const int error = errno;
                if (IsMountRefusal(error)) {
                    PlanInPlace(error);
                    step_ = Stage::InPlace;
                    break;
                }
                if (error != EINVAL && error != ENOSYS) {
                    status = ContentStatus::Fail("cannot exchange " + staging_.string() + " with " +
                                                 dataPath_.string() + ": " + std::strerror(error));
                    break;
                }
                // The file system cannot exchange; fall back to two renames.
                mode_ = Mode::TwoRenames;
            }
            if (rename_(FolderOp::RetireData, dataPath_.c_str(),
                        RetiredPathFor(dataPath_).c_str()) != 0) {
                const int error = errno;
                if (IsMountRefusal(error)) {
                    PlanInPlace(error);
                    step_ = Stage::InPlace;
                    break;
                }
                status = ContentStatus::Fail("cannot rename " + dataPath_.string() + " to " +
                                             RetiredPathFor(dataPath_).string() + ": " +
                                             std::strerror(error));
                break;
            }
            // From here until Finish there is no data path at all. A crash in between leaves the
            // retired folder alone, which RecoverContentDir renames back.
            step_ = Stage::Finish;
            break;
        case Stage::InPlace:
            status = InPlaceStep();
            if (status && inPlaceNext_ == inPlace_.size()) {
                step_ = Stage::Cleanup;
            }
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
                // A relative data path such as "data" has an empty parent, which open would not
                // accept, so "." stands in for it.
                SyncFolder(dataPath_.parent_path().empty() ? fs::path(".")
                                                           : dataPath_.parent_path());
            }
            {
                // The new content is in place; leftovers are only disk space, removed again by
                // RecoverContentDir at the next start. After an exchange the old content sits
                // at the staging name.
                for (const fs::path& leftover :
                     {staging_, RetiredPathFor(dataPath_), dataPath_ / kInnerStagingName,
                      dataPath_ / kInnerRetiredName}) {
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
        step_ = Stage::Failed;
    }
    return status;
}

// Ends after a failure too: a switch that failed earlier is not Done, but its next Step returns a
// failure, which leaves the loop.
ContentStatus ContentSwitch::Run() {
    while (!Done()) {
        if (auto status = Step(); !status) {
            return status;
        }
    }
    return ContentStatus::Ok();
}

}  // namespace content
