#pragma once
// The engine's own folders on the platform the game runs on. Util composes the data
// path, the packaged-content location and the bundle base address from these alone, so
// every platform's composition can be checked on any machine.

#include <optional>
#include <string>

namespace luagame {

enum class PlatformKind {
    Android,
    IOS,
    EditorMacOS,
    EditorWindows,
    LinuxDesktop,
    OtherDesktop,  // Windows and macOS players
};

struct PlatformFolders {
    PlatformKind kind = PlatformKind::LinuxDesktop;
    std::string persistentDataFolder;   // writable per-user folder; no trailing slash
    std::string applicationDataFolder;  // the application's own data; no trailing slash
    std::string packagedContentFolder;  // read-only content shipped with the build
    std::string currentFolder;          // working folder of the process
    // Linux desktop only: the data path chosen with --data-dir, used as is.
    std::optional<std::string> dataFolderOverride;

    bool IsMobile() const { return kind == PlatformKind::Android || kind == PlatformKind::IOS; }
    bool IsEditor() const {
        return kind == PlatformKind::EditorMacOS || kind == PlatformKind::EditorWindows;
    }
};

// The folders of this Linux desktop build. The persistent data folder is $XDG_DATA_HOME,
// or $HOME/.local/share when that is unset or not absolute; the packaged content lies in
// "StreamingAssets" beside the executable. Arguments are the environment values (null
// when unset), so the choice is testable.
PlatformFolders LinuxDesktopFolders(const char* xdgDataHome, const char* home,
                                    const std::string& executableFolder,
                                    const std::string& currentFolder,
                                    std::optional<std::string> dataFolderOverride);

// The same, from this process's environment, executable and working folder.
PlatformFolders CurrentLinuxDesktopFolders(std::optional<std::string> dataFolderOverride);

}  // namespace luagame
