#pragma once
// A copy of the binary with packaged content of its own, packed from a copy of
// content-src that a test edits and packs again, as a game developer does.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "StartupWorld.h"
#include "support/Luagame.h"
#include "util/Util.h"

namespace luagame::testing {

class PackagedCopy {
public:
    explicit PackagedCopy(const fs::path& root)
        : source_(root / "content-src"), app_(root / "app") {
        fs::create_directories(root);
        fs::copy(DemoContentSource(), source_, fs::copy_options::recursive);
        fs::create_directories(app_ / "config");
        fs::copy_file(testsupport::LuagameBinary(), app_ / "luagame");
        // The window and screenshot library the binary loads from beside itself.
        fs::copy_file(testsupport::LuagameBinary().parent_path() / "luagame-window.so",
                      app_ / "luagame-window.so");
        fs::copy_file(fs::path(LUAGAME_BINARY_DIR) / "config" / "settings.json",
                      app_ / "config" / "settings.json");
    }

    // Writes `text` as the script at `path` (under content-src/lua).
    void WriteScript(const std::string& path, const std::string& text) const {
        std::ofstream(source_ / "lua" / path, std::ios::binary | std::ios::trunc) << text;
    }
    // Replaces the first `from` in the script at `path` by `to`.
    void EditScript(const std::string& path, const std::string& from, const std::string& to) const {
        std::string text = Util::GetFileText(source_ / "lua" / path);
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from << " not in " << path;
        WriteScript(path, text.replace(at, from.size(), to));
    }
    // Packs content-src into the copy's packaged content, as the build does.
    void Pack() const {
        fs::remove_all(app_ / "StreamingAssets");
        PackInto(source_, app_ / "StreamingAssets");
    }

    fs::path binary() const { return app_ / "luagame"; }
    fs::path packaged() const { return app_ / "StreamingAssets"; }

private:
    fs::path source_;
    fs::path app_;
};

}  // namespace luagame::testing
