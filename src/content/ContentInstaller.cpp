/*
 * Unpacks the packaged content into a staging folder, checks every listed file against its MD5 in
 * the manifest, and only then switches the data path over. Step drives a state machine one unit at
 * a time: prepare, read the manifest, handle the files, write the manifest, switch. The files
 * phase either copies a batch of local files or keeps a window of reads open; next_ and requested_
 * tie both ways to the manifest's order. Failures go through Fail, which ends the run and cleans
 * up.
 */
#include "content/ContentInstaller.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <thread>

#include "content/ContentFiles.h"
#include "content/ContentOrigin.h"
#include "content/ContentPath.h"
#include "engine/log/Log.h"

namespace content {

namespace fs = std::filesystem;

std::string UnpackingProgressText(size_t index, size_t total) {
    return "Unpacking: " + std::to_string(index) + "/" + std::to_string(total);
}

// The staging path is computed from the member dataPath_, because the parameter has been moved
// from by then. This needs dataPath_ to stay declared before staging_, as members are initialised
// in the order of declaration.
ContentInstaller::ContentInstaller(fs::path dataPath, PackagedContentSource& source,
                                   ProgressCallback onProgress, InstallOptions options)
    : dataPath_(std::move(dataPath)),
      staging_(StagingPathFor(dataPath_)),
      source_(source),
      onProgress_(std::move(onProgress)),
      options_(options) {
    // With a window of 0 no read would ever be requested, and DoFileUnit would look at the front
    // of an empty queue.
    if (options_.readAhead == 0) {
        options_.readAhead = 1;
    }
}

ContentInstaller::State ContentInstaller::Step(std::chrono::microseconds budget) {
    const auto start = std::chrono::steady_clock::now();
    while (state_ == State::Running) {
        if (DoUnit() == Progress::Waiting) {
            break;
        }
        // Checked after the unit, so even a budget of zero does one unit, and a long unit can
        // overrun the budget.
        if (std::chrono::steady_clock::now() - start >= budget) {
            break;
        }
    }
    return state_;
}

ContentInstaller::State ContentInstaller::RunToEnd() {
    while (state_ == State::Running) {
        const size_t before = next_;
        const Phase phase = phase_;
        Step(std::chrono::hours(1));
        // Step came back without moving on, so it is waiting for a read that nothing in this loop
        // will complete. With a source that never answers, the first Step gets from Prepare to
        // WaitManifest, the second changes nothing, and the run fails here instead of spinning for
        // ever. A source that answers later therefore has to be driven through Step.
        if (state_ == State::Running && before == next_ && phase == phase_) {
            Fail("packaged content source did not complete a read");
        }
    }
    return state_;
}

void ContentInstaller::FailWriting(std::string message) {
    // Set before the call, because Fail counts a fault still at None as the package's.
    fault_ = Fault::DataPath;
    Fail(std::move(message));
}

void ContentInstaller::Fail(std::string message) {
    if (fault_ == Fault::None) {
        fault_ = Fault::Package;
    }
    error_ = std::move(message);
    state_ = State::Failed;
    engine::Log::Error("content extraction failed: " + error_);
    // Drop what was staged. Before the switch the data path was never touched; a switch
    // that failed has put the old content back, and recovery removes what is left beside
    // or inside the data path.
    std::error_code ec;
    // switch_ exists only once the staged set is complete, so without it the staging folder can
    // simply go. An error while removing it is ignored: the original failure is the one to report,
    // and the next install clears the folder again in its Prepare phase.
    if (!switch_) {
        fs::remove_all(staging_, ec);
    } else if (auto recovered = RecoverContentDir(dataPath_); !recovered) {
        engine::Log::Error("content extraction left " + staging_.string() + ": " +
                           recovered.error());
    }
}

std::shared_ptr<ContentInstaller::PendingRead> ContentInstaller::StartRead(
    const std::string& path) {
    auto pending = std::make_shared<PendingRead>();
    // The source may complete after this installer is gone; it then fills an orphan slot.
    source_.Read(path, [pending](PackagedReadResult result) {
        pending->result = std::move(result);
        // Set last, since a slot marked done has its result moved out.
        pending->done = true;
    });
    return pending;
}

ContentStatus ContentInstaller::EnsureFolder(const fs::path& folder) {
    if (folders_.count(folder) != 0) {
        return ContentStatus::Ok();
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        return ContentStatus::Fail("cannot create folder " + folder.string() + ": " + ec.message());
    }
    // Only folders that were created are remembered, which spares a file system call for each
    // further file in them. The set stays true because staging is cleared before the first folder
    // goes in.
    folders_.insert(folder);
    return ContentStatus::Ok();
}

// Does one unit of the current phase. Waiting is returned only for a read that has not completed;
// a failure returns Worked, and the changed state_ is what stops the loop in Step.
ContentInstaller::Progress ContentInstaller::DoUnit() {
    switch (phase_) {
        case Phase::Prepare: {
            if (auto s = CheckReplaceable(dataPath_); !s) {
                FailWriting(s.error());
                return Progress::Worked;
            }
            std::error_code ec;
            fs::remove_all(staging_, ec);
            if (ec) {
                FailWriting("cannot clear " + staging_.string() + ": " + ec.message());
                return Progress::Worked;
            }
            if (auto s = EnsureFolder(staging_); !s) {
                FailWriting(s.error());
                return Progress::Worked;
            }
            phase_ = Phase::RequestManifest;
            return Progress::Worked;
        }
        case Phase::RequestManifest:
            manifestRead_ = StartRead(kContentManifestName);
            phase_ = Phase::WaitManifest;
            return Progress::Worked;
        case Phase::WaitManifest: {
            if (!manifestRead_->done) {
                return Progress::Waiting;
            }
            PackagedReadResult result = std::move(manifestRead_->result);
            manifestRead_.reset();
            if (!result.ok) {
                Fail("cannot read packaged files.txt: " + result.error);
                return Progress::Worked;
            }
            std::string text(result.bytes.begin(), result.bytes.end());
            auto parsed = ContentManifest::Parse(text);
            if (!parsed) {
                Fail("packaged " + parsed.error());
                return Progress::Worked;
            }
            // Checked before any content file is read, so an incomplete package fails early.
            if (auto s = parsed.value().RequireFiles(options_.requiredFiles); !s) {
                Fail("packaged " + s.error());
                return Progress::Worked;
            }
            manifest_ = std::move(parsed.value());
            // The raw bytes are kept so that the manifest written at the end is the packaged one
            // byte for byte. They can be moved because parsing worked on a copy in `text`.
            manifestBytes_ = std::move(result.bytes);
            phase_ = Phase::Files;
            return Progress::Worked;
        }
        case Phase::Files:
            return DoFileUnit();
        case Phase::WriteManifest:
            if (auto s = WriteContentOrigin(staging_, ContentOrigin::Package); !s) {
                FailWriting(s.error());
                return Progress::Worked;
            }
            // Last file of the new set, so staged content without it is never complete.
            if (auto s = WriteFileBytes(staging_ / kContentManifestName, manifestBytes_); !s) {
                FailWriting(s.error());
                return Progress::Worked;
            }
            switch_ = std::make_unique<ContentSwitch>(staging_, dataPath_, options_.switchMode,
                                                      options_.durable, options_.folderRename);
            phase_ = Phase::Switch;
            return Progress::Worked;
        case Phase::Switch:
            if (auto s = switch_->Step(); !s) {
                FailWriting(s.error());
                return Progress::Worked;
            }
            if (switch_->Done()) {
                state_ = State::Succeeded;
            }
            return Progress::Worked;
    }
    return Progress::Worked;
}

// Files the source has as plain local files are copied here, a batch of them at once on
// a small pool, each hashed as it is copied. Only the staging folder is written, so a stop
// anywhere in a batch leaves the data path as it was. False when the next file is not
// such a file (it is then read through the source).
bool ContentInstaller::CopyLocalBatch() {
    const size_t total = manifest_.entries.size();
    // At least four files per core, or the read-ahead if that is larger: a read-ahead of 8 on 4
    // cores gives batches of up to 16.
    const size_t most =
        std::max<size_t>(options_.readAhead, 4 * std::max(1u, std::thread::hardware_concurrency()));
    struct Job {
        const ContentManifestEntry* entry;
        fs::path from;
        fs::path to;
        HashedCopy copy;
    };
    std::vector<Job> jobs;
    for (size_t i = next_; i < total && jobs.size() < most; ++i) {
        const ContentManifestEntry& entry = manifest_.entries[i];
        std::optional<fs::path> from = source_.LocalFile(entry.path);
        std::optional<fs::path> to = ContentFilePath(staging_, entry.path);
        // Stopping at the first misfit, not skipping it, keeps the jobs a gapless run from next_,
        // which the advance at the end relies on. An entry whose path is refused ends the batch
        // too, and DoFileUnit then reports it.
        if (!from || !to) {
            break;
        }
        jobs.push_back({&entry, std::move(*from), std::move(*to), {}});
    }
    if (jobs.empty()) {
        return false;
    }
    // Progress calls and folder creation stay on the calling thread, since folders_ and the
    // callback have no lock here. The whole batch is announced before the first copy starts; with
    // next_ at 10, the job at i = 2 is shown as file 13.
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (i > 0 || !announced_) {
            if (onProgress_) {
                onProgress_({next_ + i + 1, total, jobs[i].entry->path});
            }
        }
        if (auto s = EnsureFolder(jobs[i].to.parent_path()); !s) {
            FailWriting(s.error());
            return true;
        }
    }
    ForEachInParallel(jobs.size(), [&jobs](size_t i) {
        jobs[i].copy = CopyFileHashed(jobs[i].from, jobs[i].to);
    });
    // The first failure in manifest order is the one reported, as when copied one by one.
    for (const Job& job : jobs) {
        if (!job.copy.ok()) {
            if (job.copy.sourceFault) {
                Fail("cannot read packaged " + job.entry->path + ": " + job.copy.error);
            } else {
                FailWriting(job.copy.error);
            }
            return true;
        }
        // The file is already in staging when its digest is compared; on a mismatch Fail removes
        // it with the rest.
        if (!Md5Matches(job.entry->md5, job.copy.md5)) {
            Fail("MD5 of packaged " + job.entry->path + " does not match files.txt");
            return true;
        }
    }
    next_ += jobs.size();
    // Kept level with next_, so that reads through the source start at the first entry not yet
    // copied.
    requested_ = next_;
    announced_ = false;
    return true;
}

ContentInstaller::Progress ContentInstaller::DoFileUnit() {
    const size_t total = manifest_.entries.size();
    if (next_ == total) {
        phase_ = Phase::WriteManifest;
        return Progress::Worked;
    }
    // A batch may start only with no reads open, or the front of reads_ would no longer belong to
    // next_. With a read-ahead of 1 the two counters meet after each file and a batch is tried
    // again; a larger window is refilled before it drains, so the remaining files stay on reads.
    if (requested_ == next_ && CopyLocalBatch()) {
        return Progress::Worked;
    }
    // Keeps reads_ holding one slot for each entry from next_ up to requested_. With a read-ahead
    // of 4 and both at 10, entries 10 to 13 are requested; once 10 is written, 14 follows.
    while (requested_ < total && requested_ - next_ < options_.readAhead) {
        reads_.push_back(StartRead(manifest_.entries[requested_].path));
        ++requested_;
    }
    const ContentManifestEntry& entry = manifest_.entries[next_];
    if (!announced_) {
        announced_ = true;
        if (onProgress_) {
            onProgress_({next_ + 1, total, entry.path});
        }
    }
    // Later reads may finish first, but they wait their turn, so files are written in manifest
    // order.
    if (!reads_.front()->done) {
        return Progress::Waiting;
    }
    PackagedReadResult result = std::move(reads_.front()->result);
    reads_.pop_front();
    if (!result.ok) {
        Fail("cannot read packaged " + entry.path + ": " + result.error);
        return Progress::Worked;
    }
    // Here the digest is checked in memory, before anything is written to staging.
    if (!Md5Matches(entry.md5, Md5Hex(result.bytes))) {
        Fail("MD5 of packaged " + entry.path + " does not match files.txt");
        return Progress::Worked;
    }
    auto target = ContentFilePath(staging_, entry.path);
    if (!target) {
        Fail("unsafe content path refused: " + entry.path);
        return Progress::Worked;
    }
    if (auto s = EnsureFolder(target->parent_path()); !s) {
        FailWriting(s.error());
        return Progress::Worked;
    }
    if (auto s = WriteFileBytes(*target, result.bytes); !s) {
        FailWriting(s.error());
        return Progress::Worked;
    }
    ++next_;
    announced_ = false;
    return Progress::Worked;
}

}  // namespace content
