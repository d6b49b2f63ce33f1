/*
 * Turns module names into bundle and entry names by text rules alone, without looking at any file.
 * LocateScriptModule splits a module into folder and file name, and the other functions build on
 * the same naming, so a change here must match the bundles already built.
 */
#include "content/ScriptBundleNames.h"

#include <algorithm>

#include "engine/core/Text.h"

namespace content {

std::string ScriptBundleForFolder(std::string_view folder) {
    if (folder.empty()) {
        return "lua";
    }
    std::string name = "lua_" + engine::Lower(folder);
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    return name;
}

ScriptModuleLocation LocateScriptModule(std::string_view module) {
    ScriptModuleLocation location;
    std::string_view name = module;
    // The last slash splits the name: "a/b/C" gives bundle "lua_a_b" and entry "C.lua.bytes".
    size_t slash = module.rfind('/');
    // A "/" in first place alone does not name a folder.
    if (slash != std::string_view::npos && slash > 0) {
        location.bundle = ScriptBundleForFolder(module.substr(0, slash));
        name = module.substr(slash + 1);
    } else {
        location.bundle = "lua";
    }
    location.entry = std::string(name);
    // The suffix is added only when absent, so "Main" and "Main.lua" name the same entry.
    if (!location.entry.ends_with(".lua")) {
        location.entry += ".lua";
    }
    location.entry += ".bytes";
    return location;
}

std::string ScriptBundleFile(std::string_view bundle) {
    return "lua/" + std::string(bundle) + ".unity3d";
}

std::string ScriptEntryName(std::string_view fileName) {
    return std::string(fileName) + ".bytes";
}

}  // namespace content

namespace content {

std::vector<std::string> StartScriptBundleFiles() {
    std::vector<std::string> files;
    for (const char* module : {"Main.lua", "Version", "Logic/Game"}) {
        std::string file = ScriptBundleFile(LocateScriptModule(module).bundle);
        // "Main.lua" and "Version" share "lua/lua.unity3d", so three modules yield two files.
        if (std::find(files.begin(), files.end(), file) == files.end()) {
            files.push_back(std::move(file));
        }
    }
    return files;
}

}  // namespace content
