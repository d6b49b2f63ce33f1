#pragma once
// Runs the built game headless with one of the game's test scenes: the prelude of
// tests/game/scenes/Prelude.lua followed by the scene's own Lua text, as --script. The
// content is extracted by a short first start, so every scene run starts at the same frame.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/Luagame.h"

namespace game::testing {

inline std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::filesystem::path ScenesDir() {
    return std::filesystem::path(LUAGAME_SOURCE_DIR) / "tests" / "game" / "scenes";
}

class GameScene {
public:
    GameScene() {
        warm_ = testsupport::RunLuagame({"--headless", "--data-dir", Data(), "--prefs",
                                         root_.File("warm.sqlite"), "--frames", "3"});
    }
    const testsupport::LuagameRun& warm() const { return warm_; }

    // Runs `lua` (after the prelude) with fresh preferences; `extra` goes to the binary.
    testsupport::LuagameRun Run(const std::string& name, const std::string& lua,
                                const std::vector<std::string>& extra = {}) {
        const std::string script = root_.File(name + ".lua");
        std::ofstream(script) << ReadText(ScenesDir() / "Prelude.lua") << "\n" << lua;
        const std::string prefs = root_.File(name + ".sqlite");
        std::filesystem::copy_file(root_.File("warm.sqlite"), prefs,
                                   std::filesystem::copy_options::overwrite_existing);
        std::vector<std::string> args = {"--headless", "--fast", "--data-dir", Data(),
                                         "--prefs",    prefs,    "--script",   script};
        args.insert(args.end(), extra.begin(), extra.end());
        return testsupport::RunLuagame(args);
    }
    std::string File(const std::string& name) const { return root_.File(name); }

private:
    std::string Data() const { return root_.File("data"); }
    testsupport::TempDir root_;
    testsupport::LuagameRun warm_;
};

}  // namespace game::testing
