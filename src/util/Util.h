#pragma once
// Small functions shared by start-up and content code and offered to the Lua game
// scripts. All static; Util holds no state: the platform's folders, its reachability and
// the random source are handed in by the caller.

#include "engine/net/Reachability.h"
#include "util/PlatformFolders.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {
class Random;
}

namespace luagame {

class Util {
public:
    Util() = delete;

    // The writable content folder, ending in "/".
    static std::string DataPath(const PlatformFolders& folders);
    // Where the packaged (read-only) content lies, ending in "/".
    static std::string AppContentPath(const PlatformFolders& folders);
    // The base address asset bundles are loaded from, ending in "/".
    static std::string GetRelativePath(const PlatformFolders& folders);

    // A script reads its texts whole into memory: more than this is not a text it means.
    static constexpr uint64_t kMaxFileTextBytes = 64ull * 1024 * 1024;
    // Far above any content file (an asset bundle entry is at most 256 MiB), and a bound
    // on how long one call can take.
    static constexpr uint64_t kMaxDigestFileBytes = 1024ull * 1024 * 1024;

    // The whole text of the regular file at `path`, at most kMaxFileTextBytes. Throws
    // std::runtime_error naming the file and the cause (missing, a folder, a device, too
    // large).
    static std::string GetFileText(const std::filesystem::path& path);

    // MD5 of the UTF-8 bytes of `source`: 32 lower-case hexadecimal digits.
    static std::string md5(std::string_view source);
    // MD5 of the bytes of the regular file `file`, at most kMaxDigestFileBytes. Throws
    // std::runtime_error("md5file() fail, error:" + cause) when it cannot be opened or
    // read, or is not a regular file of that size.
    static std::string md5file(const std::filesystem::path& file);

    // Conversions of a number or of numeric text. Numbers round to the nearest integer,
    // halves to even; integer text is read exactly, other numeric text as a number.
    // Text that is not a number throws std::invalid_argument, a value outside the target
    // type (or NaN) throws std::out_of_range.
    static int32_t Int(double value);
    static int32_t Int(std::string_view text);
    static int64_t Long(double value);
    static int64_t Long(std::string_view text);
    // To single precision, then rounded to 2 decimal places (halves to even) on that
    // single-precision value: Float(2.345) is 2.35, Float(0.125) is 0.12.
    static float Float(double value);
    static float Float(std::string_view text);

    // Integers: from `min` inclusive to `max` exclusive (`min` when max <= min).
    static int Random(engine::Random& source, int min, int max);
    // Floats: from `min` to `max`, both inclusive.
    static float Random(engine::Random& source, float min, float max);

    // The part of `uid` after its last "_", or the whole text when it has none.
    static std::string Uid(std::string_view uid);
    // Whole milliseconds since 1970-01-01 00:00 UTC.
    static int64_t GetTime();

    // True unless the network is unreachable.
    static bool NetAvailable(engine::Reachability reachability);
    // True when the network is reached through a local-area network (Wi-Fi or cable).
    static bool IsWifi(engine::Reachability reachability);

    // To the engine log at info, warning and error level.
    static void Log(std::string_view text);
    static void LogWarning(std::string_view text);
    static void LogError(std::string_view text);

    // The object at the relative path `subnode` under `go`, or null.
    static engine::GameObject* Child(const engine::GameObject* go, std::string_view subnode);
    // The object at `subnode` under the parent of `go` (a sibling path), or null.
    static engine::GameObject* Peer(const engine::GameObject* go, std::string_view subnode);
    // Destroys every child of `go` at the end of the frame, last child first.
    static void ClearChild(engine::GameObject* go);

    // Destroys every T already on `go`, adds a new T and returns it; null for no `go`.
    template <class T, class... Args>
    static T* Add(engine::GameObject* go, Args&&... args) {
        if (!go) {
            return nullptr;
        }
        for (T* old : go->GetComponents<T>()) {
            go->scene().DestroyImmediate(*old);
        }
        return &go->AddComponent<T>(std::forward<Args>(args)...);
    }
    // The component T of the object at `subnode` under `go`; null when either is absent.
    template <class T>
    static T* Get(const engine::GameObject* go, std::string_view subnode) {
        engine::GameObject* target = Child(go, subnode);
        return target ? target->GetComponent<T>() : nullptr;
    }

    static bool CheckEnvironment() { return true; }
    // Outside the editor always 0. In the editor: -1 when the project's packaged-content
    // folder is missing, empty or lacks "files.txt"; -2 when `bindingFolder` (the Lua
    // host's generated bindings) is missing or empty; else 0.
    static int CheckRuntimeFile(const PlatformFolders& folders,
                                const std::filesystem::path& bindingFolder);
};

}  // namespace luagame
