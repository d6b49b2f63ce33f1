#pragma once
// Runs the built binary as it runs on a full disk: its writes to regular files fail with
// EFBIG past a size limit (RLIMIT_FSIZE in the child, SIGXFSZ ignored, so no root and no
// mount are needed). Its output goes through a pipe, which the limit does not touch, so
// every line it prints is seen.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/Luagame.h"

namespace testsupport {

inline LuagameRun RunLuagameWithFileSizeLimit(
    const std::vector<std::string>& args, rlim_t bytes,
    const std::filesystem::path& binary = LuagameBinary()) {
    // Everything the child needs is made before the fork: it only calls what is safe there.
    std::vector<std::string> words = {binary.string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    LuagameRun run;
    int out[2];
    if (::pipe(out) != 0) {
        run.err = "cannot make a pipe";
        return run;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::close(out[1]);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_IGN);
        // A run that never ends is stopped (as RunLuagame's are, after 120 s).
        ::alarm(120);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    if (pid < 0) {
        ::close(out[0]);
        run.err = "cannot start " + binary.string();
        return run;
    }
    // Both streams in one, in the order they were written.
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) {
        run.out.append(buffer, static_cast<size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace testsupport
