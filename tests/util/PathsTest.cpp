/*
 * Checks how Util composes its data path, content path and relative URL from a PlatformFolders
 * value, and how that value is built for a Linux desktop. The parameterised suite feeds hand-made
 * folders for each platform through the three functions, so the rules for every platform can be
 * tested on a single machine. The remaining tests start one step earlier, from environment-style
 * inputs or from the running executable, and follow the resulting folders into the same functions.
 */
#include "util/PlatformFolders.h"
#include "util/Util.h"

#include <gtest/gtest.h>

namespace luagame {
namespace {

struct PathCase {
    const char* platform;
    PlatformFolders folders;
    const char* dataPath;
    const char* appContentPath;
    const char* relativePath;
};

// Leaves dataFolderOverride at its default, so the platform's own rule decides the data path
// unless WithOverride is applied afterwards.
PlatformFolders Folders(PlatformKind kind, const char* persistent, const char* appData,
                        const char* packaged, const char* current) {
    PlatformFolders folders;
    folders.kind = kind;
    folders.persistentDataFolder = persistent;
    folders.applicationDataFolder = appData;
    folders.packagedContentFolder = packaged;
    folders.currentFolder = current;
    return folders;
}

// Takes the folders by value, so deriving a case from kLinux leaves kLinux unchanged for the
// others.
PlatformFolders WithOverride(PlatformFolders folders, const char* dataDir) {
    folders.dataFolderOverride = dataDir;
    return folders;
}

const PlatformFolders kLinux = Folders(PlatformKind::LinuxDesktop, "/home/ann/.local/share",
                                       "/opt/luagame", "/opt/luagame/StreamingAssets", "/home/ann");

// GoogleTest finds this overload through the argument's namespace and uses it to show a failing
// parameter by its platform name.
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.platform;
}

class PathsTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathsTest, ComposesTheThreeLocations) {
    const PathCase& c = GetParam();
    EXPECT_EQ(Util::DataPath(c.folders), c.dataPath);
    EXPECT_EQ(Util::AppContentPath(c.folders), c.appContentPath);
    EXPECT_EQ(Util::GetRelativePath(c.folders), c.relativePath);
}

INSTANTIATE_TEST_SUITE_P(
    EveryPlatform, PathsTest,
    ::testing::Values(
        PathCase{"Android",
                 Folders(PlatformKind::Android, "/storage/emulated/0/Android/data/com.x/files",
                         "/data/app/com.x-1/base.apk",
                         "jar:file:///data/app/com.x-1/base.apk!/assets", "/"),
                 "/storage/emulated/0/Android/data/com.x/files/luagame/",
                 "jar:file:///data/app/com.x-1/base.apk!/assets/",
                 "file:////storage/emulated/0/Android/data/com.x/files/luagame/"},
        PathCase{"iOS",
                 Folders(PlatformKind::IOS, "/var/mobile/App/Documents",
                         "/var/containers/X.app/Data", "/var/containers/X.app/Data/Raw", "/"),
                 "/var/mobile/App/Documents/luagame/", "/var/containers/X.app/Data/Raw/",
                 "file:////var/mobile/App/Documents/luagame/"},
        PathCase{"EditorMacOS",
                 Folders(PlatformKind::EditorMacOS, "/Users/ann/Library/Application Support/x",
                         "/Users/ann/Game/Assets", "/Users/ann/Game/Assets/StreamingAssets",
                         "/Users/ann/Game"),
                 "/Users/ann/Game/luagame/", "/Users/ann/Game/Assets/StreamingAssets/",
                 "file:///Users/ann/Game/Assets/StreamingAssets/"},
        PathCase{"EditorWindows",
                 Folders(PlatformKind::EditorWindows, "C:/Users/ann/AppData/LocalLow/x",
                         "D:/Game/Assets", "D:/Game/Assets/StreamingAssets", "D:\\Game"),
                 "c:/luagame/", "D:/Game/Assets/StreamingAssets/",
                 "file://D:/Game/Assets/StreamingAssets/"},
        PathCase{"OtherDesktop",
                 Folders(PlatformKind::OtherDesktop, "C:/Users/ann/AppData/LocalLow/x",
                         "C:/Games/X/X_Data", "C:/Games/X/X_Data/StreamingAssets", "C:/Games/X"),
                 "c:/luagame/", "C:/Games/X/X_Data/StreamingAssets/",
                 "file://C:/Games/X/X_Data/StreamingAssets/"},
        PathCase{"LinuxDesktop", kLinux, "/home/ann/.local/share/luagame/",
                 "/opt/luagame/StreamingAssets/", "file:///opt/luagame/StreamingAssets/"},
        PathCase{"LinuxDataDir", WithOverride(kLinux, "/tmp/run1"), "/tmp/run1/",
                 "/opt/luagame/StreamingAssets/", "file:///opt/luagame/StreamingAssets/"},
        PathCase{"LinuxRelativeDataDir", WithOverride(kLinux, "data/./run2/"),
                 "/home/ann/data/run2/", "/opt/luagame/StreamingAssets/",
                 "file:///opt/luagame/StreamingAssets/"}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return info.param.platform; });

// An unset, empty or relative first argument falls back to .local/share under the home folder. A
// trailing slash on either input must not lead to a double slash in the result.
TEST(LinuxDesktopFoldersTest, DataFolderFollowsXdgRules) {
    const struct {
        const char* xdg;
        const char* home;
        const char* dataPath;
    } cases[] = {
        {"/srv/xdg", "/home/ann", "/srv/xdg/luagame/"},
        {"/srv/xdg/", "/home/ann", "/srv/xdg/luagame/"},
        {nullptr, "/home/ann", "/home/ann/.local/share/luagame/"},
        {"", "/home/ann", "/home/ann/.local/share/luagame/"},
        {"relative/xdg", "/home/ann/", "/home/ann/.local/share/luagame/"},  // must be absolute
    };
    for (const auto& c : cases) {
        // The application folder is passed with a trailing slash here and without one further
        // down, and the content folder must come out with a single separator.
        const PlatformFolders folders =
            LinuxDesktopFolders(c.xdg, c.home, "/opt/luagame/", "/home/ann", std::nullopt);
        // Streaming a null const char* is not allowed, so an unset value is replaced by a label.
        EXPECT_EQ(Util::DataPath(folders), c.dataPath) << (c.xdg ? c.xdg : "(unset)");
        EXPECT_EQ(folders.packagedContentFolder, "/opt/luagame/StreamingAssets");
        EXPECT_EQ(Util::AppContentPath(folders), "/opt/luagame/StreamingAssets/");
    }
    // An explicit data folder wins over the XDG value and is used as it is: only a closing slash
    // is added, with no "luagame" below it.
    EXPECT_EQ(Util::DataPath(LinuxDesktopFolders("/srv/xdg", "/home/ann", "/opt/luagame",
                                                 "/home/ann", std::string("/tmp/d"))),
              "/tmp/d/");
}

// LUAGAME_BINARY_DIR must name the folder the test executable runs from, so moving the binary
// elsewhere makes this test fail.
TEST(LinuxDesktopFoldersTest, CurrentFoldersPointBesideThisExecutable) {
    const PlatformFolders folders = CurrentLinuxDesktopFolders(std::nullopt);
    EXPECT_EQ(folders.kind, PlatformKind::LinuxDesktop);
    EXPECT_EQ(folders.applicationDataFolder, std::string(LUAGAME_BINARY_DIR));
    EXPECT_EQ(folders.packagedContentFolder, std::string(LUAGAME_BINARY_DIR) + "/StreamingAssets");
    // This folder depends on the environment of whoever runs the test, so its exact value cannot
    // be compared.
    EXPECT_FALSE(folders.persistentDataFolder.empty());
}

}  // namespace
}  // namespace luagame
