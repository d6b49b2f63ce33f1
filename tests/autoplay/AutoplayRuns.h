#pragma once
// Headless runs of the built binary in one content folder, extracted once by a short first
// start (extraction runs beside the frames, so a first start reaches the menu after a
// varying number of frames); each run gets fresh preferences. The summary line the binary
// prints at its end is read back as JSON.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/Luagame.h"

namespace autoplay::testing {

inline nlohmann::json SummaryOf(const std::string& out) {
    const size_t at = out.rfind("{\"summary\":");
    if (at == std::string::npos) {
        return {};
    }
    return nlohmann::json::parse(out.substr(at, out.find('\n', at) - at))["summary"];
}

// How many of the skills that strike (Gempower's blasts, Telepathy's strikes, Thor's
// hammer's volleys) acted, by a run's summary "skillUses".
inline int StrikingKinds(const nlohmann::json& uses) {
    int kinds = 0;
    for (const char* kind : {"blasts", "strikes", "volleys"}) {
        kinds += uses.value(kind, 0) > 0 ? 1 : 0;
    }
    return kinds;
}

class AutoplayRuns : public ::testing::Test {
protected:
    void SetUp() override {
        using testsupport::operator+;
        auto warm = testsupport::RunLuagame(testsupport::HeadlessIn(root_.Path()) +
                                            std::vector<std::string>{"--frames", "5"});
        ASSERT_EQ(warm.code, 0) << warm.Output();
    }

    // A run with `extra` arguments; `script` (Lua text), when given, goes in as --script.
    // It must end well and log no error.
    testsupport::LuagameRun Run(const std::vector<std::string>& extra,
                                const std::string& script = "") {
        const std::string name = "run" + std::to_string(runs_++);
        const std::string prefs = root_.File(name + ".sqlite");
        std::filesystem::copy_file(root_.File("prefs.sqlite"), prefs);
        std::vector<std::string> args = {"--headless",       "--fast",  "--data-dir",
                                         root_.File("data"), "--prefs", prefs};
        args.insert(args.end(), extra.begin(), extra.end());
        if (!script.empty()) {
            std::ofstream(root_.File(name + ".lua")) << script;
            args.insert(args.end(), {"--script", root_.File(name + ".lua")});
        }
        testsupport::LuagameRun run = testsupport::RunLuagame(args);
        EXPECT_EQ(run.code, 0) << run.Output();
        EXPECT_EQ(run.Output().find("[error]"), std::string::npos) << run.Output();
        return run;
    }

    // Each of `lines` appears in the run's log.
    static void ExpectLines(const testsupport::LuagameRun& run,
                            const std::vector<std::string>& lines) {
        const std::string log = run.Output();
        for (const std::string& line : lines) {
            EXPECT_NE(log.find(line), std::string::npos) << line;
        }
    }

private:
    testsupport::TempDir root_;
    int runs_ = 0;
};

}  // namespace autoplay::testing
