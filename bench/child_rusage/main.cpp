// Usage: bench_child_rusage COMMAND [ARGS...]
// Runs the command as its child and writes, on file descriptor 3, one line: the child's
// exit code, wall time (ms), user + system CPU (ms) and peak RSS (KiB). A child's peak RSS
// as the kernel keeps it counts the memory of the process it was started from, up to its
// exec; started from this small program instead of a benchmark that has loaded the whole
// game, it is the measured program's own.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace {

double Ms(const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0;
}

double NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || fcntl(3, F_SETFD, FD_CLOEXEC) != 0) {
        std::fprintf(stderr, "usage: bench_child_rusage COMMAND [ARGS...] (with fd 3 open)\n");
        return 125;
    }
    const double start = NowMs();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("bench_child_rusage: fork");
        return 125;
    }
    if (pid == 0) {
        execvp(argv[1], argv + 1);
        std::fprintf(stderr, "cannot start %s\n", argv[1]);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::perror("bench_child_rusage: wait4");
            return 125;
        }
    }
    const double wall = NowMs() - start;
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (FILE* report = fdopen(3, "w")) {
        std::fprintf(report, "%d %.3f %.3f %ld\n", code, wall,
                     Ms(usage.ru_utime) + Ms(usage.ru_stime), usage.ru_maxrss);
        std::fclose(report);
    }
    return code < 0 ? 125 : code;
}
