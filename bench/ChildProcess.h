#pragma once
// Child processes for the benchmarks that time the built binary as a whole: each run is
// one process, started through bench_child_rusage (built beside the benchmarks), which
// reaps it with wait4 and reports its wall time, CPU time and peak RSS. The kernel counts
// into a child's peak RSS the memory of the process it was started from, up to its exec:
// started straight from a benchmark, a small program would show the benchmark's size.

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

struct ChildRun {
    int code = -1;       // exit status; -1 when it did not start or did not exit
    double wallMs = 0;   // start to exit
    double markMs = -1;  // start to the first output holding the mark; -1: never
    double cpuMs = 0;    // user + system, the whole process
    long peakKb = 0;     // ru_maxrss
    std::string output;  // stdout and stderr together
};

// The one child of a running process (the launcher's), 0 when it has none or the
// kernel does not list children.
inline pid_t OnlyChildOf(pid_t parent) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/task/%d/children", static_cast<int>(parent),
                  static_cast<int>(parent));
    int child = 0;
    if (FILE* file = std::fopen(path, "r")) {
        if (std::fscanf(file, "%d", &child) != 1) {
            child = 0;
        }
        std::fclose(file);
    }
    return static_cast<pid_t>(child);
}

// Runs args (the first is looked up on PATH) with `env` added to the environment; stdout
// and stderr go through a pipe, so the time the mark first appears is seen as it is written.
// `watch`, when given, is called with the measured process's pid (the launcher's child) and
// all output so far after each read.
inline ChildRun RunChild(const std::vector<std::string>& args,
                         const std::vector<std::string>& env = {}, const std::string& mark = "",
                         const std::function<void(pid_t, const std::string&)>& watch = nullptr) {
    using Clock = std::chrono::steady_clock;
    ChildRun run;
    std::error_code ec;
    const std::string launcher =
        (std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "bench_child_rusage")
            .string();
    if (ec || ::access(launcher.c_str(), X_OK) != 0) {
        run.output = "no " + launcher + " (built with the benchmarks)";
        return run;
    }
    std::vector<std::string> environment = env;
    for (char** e = environ; *e; ++e) {
        environment.emplace_back(*e);
    }
    std::vector<char*> argv, envp;
    argv.push_back(const_cast<char*>(launcher.c_str()));
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    for (const std::string& e : environment) {
        envp.push_back(const_cast<char*>(e.c_str()));
    }
    envp.push_back(nullptr);
    int fds[2], report[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return run;
    }
    if (::pipe2(report, O_CLOEXEC) != 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_adddup2(&actions, report[1], 3);
    const auto start = Clock::now();
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, launcher.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    ::close(report[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        ::close(report[0]);
        run.output = "cannot start " + launcher;
        return run;
    }
    char buffer[4096];
    ssize_t n = 0;
    pid_t measured = 0;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) {
        run.output.append(buffer, static_cast<size_t>(n));
        if (!mark.empty() && run.markMs < 0 && run.output.find(mark) != std::string::npos) {
            run.markMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
        if (watch) {
            // The launcher's child is the measured program: it is what printed this.
            if (measured == 0) {
                measured = OnlyChildOf(pid);
            }
            watch(measured > 0 ? measured : pid, run.output);
        }
    }
    ::close(fds[0]);
    std::string line;
    while ((n = ::read(report[0], buffer, sizeof buffer)) > 0) {
        line.append(buffer, static_cast<size_t>(n));
    }
    ::close(report[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    int code = -1;
    if (std::sscanf(line.c_str(), "%d %lf %lf %ld", &code, &run.wallMs, &run.cpuMs, &run.peakKb) ==
        4) {
        run.code = code;
    } else {
        run.output += "\n(no report from bench_child_rusage)";
    }
    return run;
}

// The CPU time (user + system, every thread) a running process has used so far, in ms;
// -1 when it cannot be read. Clock ticks: 10 ms steps on most kernels.
inline double ProcessCpuMs(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    FILE* file = std::fopen(path, "r");
    if (!file) {
        return -1;
    }
    char text[1024] = {};
    size_t n = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[n] = 0;
    // The name (field 2) may hold spaces: count fields after its closing parenthesis.
    const char* at = std::strrchr(text, ')');
    unsigned long utime = 0, stime = 0;
    if (!at || std::sscanf(at + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime,
                           &stime) != 2) {
        return -1;
    }
    return static_cast<double>(utime + stime) * 1000.0 /
           static_cast<double>(::sysconf(_SC_CLK_TCK));
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The luagame binary built beside this benchmark; empty, with the reason printed, when
// there is none.
inline std::filesystem::path LuagameBinary() {
    std::error_code ec;
    std::filesystem::path binary =
        std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "luagame";
    if (!std::filesystem::exists(binary)) {
        std::fprintf(stderr, "no luagame binary at %s\n", binary.c_str());
        return {};
    }
    return binary;
}

// The count in environment variable `name` (at least 1), else `fallback`.
inline int RunsFromEnv(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return std::max(1, text ? std::atoi(text) : fallback);
}

// A new empty folder under the temporary folder, its name starting with `prefix`; empty
// when it cannot be made.
inline std::filesystem::path MakeScratchFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    const char* made = ::mkdtemp(pattern.data());
    return made ? std::filesystem::path(made) : std::filesystem::path();
}

}  // namespace bench
