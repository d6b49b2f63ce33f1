#pragma once
// How Lua modules map to script bundles and entries, shared by the content build tool and
// the script loader: "Logic/Game" is entry "Game.lua.bytes" of bundle "lua_logic" (file
// "lua/lua_logic.unity3d"); "Main.lua" and "Version" are entries of bundle "lua".

#include <string>
#include <string_view>
#include <vector>

namespace content {

struct ScriptModuleLocation {
    std::string bundle;  // registered bundle name, e.g. "lua_logic"
    std::string entry;   // entry name, e.g. "Game.lua.bytes"
};

ScriptModuleLocation LocateScriptModule(std::string_view module);

// The bundle holding the scripts of a folder under the script root: "" -> "lua",
// "Logic" -> "lua_logic", "a/b" -> "lua_a_b".
std::string ScriptBundleForFolder(std::string_view folder);
// The bundle's file relative to the data path: "lua/" + bundle + ".unity3d".
std::string ScriptBundleFile(std::string_view bundle);
// The script bundle files the start runs from ("Main.lua", "Version", "Logic/Game"); a
// content set without them cannot start.
std::vector<std::string> StartScriptBundleFiles();

// A script file's entry name: its file name with ".bytes" appended.
std::string ScriptEntryName(std::string_view fileName);

}  // namespace content
