#pragma once
// Running the built binary with a folder made a mount point of its own (a bind mount onto
// itself, read-only if asked), in a private mount namespace of the child so nothing
// outside the run sees it. Needs the right to make a mount namespace (root, or a user
// namespace); where that is refused the run reports `permitted` false and the test skips.
// No shell is involved.

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/Luagame.h"
#include "support/TempDir.h"

namespace testsupport {

struct MountedRun {
    bool permitted = false;
    std::string why;  // when not permitted: what was refused
    LuagameRun run;
};

inline MountedRun RunLuagameWithMount(const std::filesystem::path& folder, bool readOnly,
                                      const std::vector<std::string>& args,
                                      const std::filesystem::path& binary = LuagameBinary()) {
    // Exit codes the child uses before the binary runs.
    constexpr int kRefused = 120;
    TempDir streams;
    const std::string out = streams.File("out");
    const std::string err = streams.File("err");
    const std::string refusal = streams.File("refusal");
    std::vector<std::string> words = {"timeout", "120", binary.string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    MountedRun result;
    pid_t pid = ::fork();
    if (pid < 0) {
        result.why = "cannot fork";
        return result;
    }
    if (pid == 0) {
        auto refuse = [&](const char* what) {
            int fd = ::open(refusal.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) {
                (void)!::write(fd, what, std::char_traits<char>::length(what));
                ::close(fd);
            }
            ::_exit(kRefused);
        };
        const std::string path = folder.string();
        if (::unshare(CLONE_NEWNS) != 0) {
            refuse("unshare(CLONE_NEWNS)");
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            refuse("making the mounts private");
        }
        if (::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            refuse("a bind mount");
        }
        if (readOnly && ::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                                nullptr) != 0) {
            refuse("a read-only remount");
        }
        int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) {
            ::_exit(kRefused + 1);
        }
        ::execvp(argv[0], argv.data());
        ::_exit(kRefused + 2);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == kRefused) {
        result.why = detail::ReadAll(refusal) + " is not permitted here";
        return result;
    }
    result.permitted = true;
    result.run.code = code;
    result.run.out = detail::ReadAll(out);
    result.run.err = detail::ReadAll(err);
    return result;
}

}  // namespace testsupport
