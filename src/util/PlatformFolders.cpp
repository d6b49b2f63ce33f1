/*
 * Works out where the game's files live on Linux. CurrentLinuxDesktopFolders reads the
 * environment, the executable's link and the working folder, then passes them to
 * LinuxDesktopFolders, which looks at neither the environment nor the disk and only joins strings.
 * Trailing slashes are dropped first, because Util appends "/" and a name to these folders.
 */
#include "util/PlatformFolders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace luagame {
namespace {

// The size test keeps a lone "/" whole: "/data//" becomes "/data", while "/" stays "/".
std::string WithoutTrailingSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

}  // namespace

PlatformFolders LinuxDesktopFolders(const char* xdgDataHome, const char* home,
                                    const std::string& executableFolder,
                                    const std::string& currentFolder,
                                    std::optional<std::string> dataFolderOverride) {
    PlatformFolders folders;
    folders.kind = PlatformKind::LinuxDesktop;
    // Relative XDG values are to be ignored, as the XDG base directory rules say.
    if (xdgDataHome && xdgDataHome[0] == '/') {
        folders.persistentDataFolder = WithoutTrailingSlash(xdgDataHome);
    } else {
        folders.persistentDataFolder =
            WithoutTrailingSlash(std::string(home ? home : "")) + "/.local/share";
    }
    folders.applicationDataFolder = WithoutTrailingSlash(executableFolder);
    folders.packagedContentFolder = folders.applicationDataFolder + "/StreamingAssets";
    folders.currentFolder = currentFolder;
    folders.dataFolderOverride = std::move(dataFolderOverride);
    return folders;
}

PlatformFolders CurrentLinuxDesktopFolders(std::optional<std::string> dataFolderOverride) {
    std::error_code error;
    // The error_code overloads do not throw; a failed lookup gives an empty path, which is handed
    // on as an empty string.
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    std::filesystem::path current = std::filesystem::current_path(error);
    return LinuxDesktopFolders(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"),
                               executable.parent_path().string(), current.string(),
                               std::move(dataFolderOverride));
}

}  // namespace luagame
