#pragma once
// Running the built binary from a test: one run waited for with its output captured, or
// one started in the background (to be killed). No shell is involved: the arguments go
// to the binary as given. A run waited for is bounded by a 120 s time-out.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

extern char** environ;

namespace testsupport {

inline std::filesystem::path LuagameBinary() {
    return std::filesystem::path(LUAGAME_BINARY_DIR) / "luagame";
}

// A headless run whose data path and stored preferences lie in `root`, unpaced even when
// it has no --frames or --seconds (a script or a signal ends it).
inline std::vector<std::string> HeadlessIn(const std::filesystem::path& root) {
    return {"--headless", "--fast",
            "--data-dir", (root / "data").string(),
            "--prefs",    (root / "prefs.sqlite").string()};
}

inline std::vector<std::string> operator+(std::vector<std::string> a,
                                          const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct LuagameRun {
    int code = -1;  // the exit code; -1 when it did not exit normally
    std::string out;
    std::string err;
    // Both streams, for searching the log and the summary at once.
    std::string Output() const { return out + err; }
};

namespace detail {

// Spawns "binary args..." (under "timeout 120" when `timed`) with stdout and stderr sent
// to the given files, and stdin read from `inFile` when one is named.
inline pid_t Spawn(bool timed, const std::filesystem::path& binary,
                   const std::vector<std::string>& args, const std::string& outFile,
                   const std::string& errFile, const std::string& inFile = {}) {
    std::vector<std::string> words = {binary.string()};
    if (timed) {
        words.insert(words.begin(), {"timeout", "120"});
    }
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!inFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, 0, inFile.c_str(), O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : 0;
}

inline std::string ReadAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace detail

// The run summary a headless run prints last, from its "{"summary":" on, or "(no summary)".
inline std::string SummaryText(const std::string& out) {
    const size_t at = out.find("{\"summary\":");
    return at == std::string::npos ? "(no summary)" : out.substr(at);
}

// Runs the binary to its end; with `input`, that is its standard input.
inline LuagameRun RunLuagame(const std::vector<std::string>& args,
                             const std::filesystem::path& binary = LuagameBinary(),
                             const std::optional<std::string>& input = std::nullopt) {
    TempDir streams;
    LuagameRun run;
    std::string inFile;
    if (input) {
        inFile = streams.File("in");
        std::ofstream(inFile, std::ios::binary) << *input;
    }
    pid_t pid = detail::Spawn(true, binary, args, streams.File("out"), streams.File("err"), inFile);
    if (pid == 0) {
        run.err = "cannot start " + binary.string();
        return run;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = detail::ReadAll(streams.File("out"));
    run.err = detail::ReadAll(streams.File("err"));
    return run;
}

// Starts the binary itself (no time-out process, so a signal reaches it) with its output
// discarded; 0 when it could not start. The caller kills it and waits for it.
inline pid_t SpawnLuagame(const std::vector<std::string>& args,
                          const std::filesystem::path& binary = LuagameBinary()) {
    return detail::Spawn(false, binary, args, "/dev/null", "/dev/null");
}

}  // namespace testsupport
