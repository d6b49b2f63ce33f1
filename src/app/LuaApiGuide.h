#pragma once
// The part of `luagame --dump-lua-api` that is not a binding: what the host calls in the
// scripts and when, the combat HUD's codes, the wave strings and their group templates
// (from the combat code's own table) and the `--record` file format.

#include <string>

namespace luagame {

// Markdown, placed between the listing's title and its classes.
std::string LuaApiGuide();

}  // namespace luagame
