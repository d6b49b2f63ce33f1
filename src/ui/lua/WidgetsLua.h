#pragma once
// The UI relays and components the scripts add and drive:
//
//   local h = go:AddComponent("GameEventHandles")
//   h:AddPointerClick(function(e) print(e.position.x) end)
//   go:AddComponent("LuaUIEvent"):AddClick(function(button) ... end)
//   go:AddComponent("LuaMonoComponent"):SetLuaCallback(function(step) ... end)
//   EventUtil.AddClickEvent(go, function(e) ... end)
// A callback field reads as its function (nil when unset) and takes a function or nil.

#include <lua.hpp>

#include "luahost/engine/EngineHandles.h"
#include "ui/TipsManager.h"
#include "ui/widgets/CFixGridRect.h"
#include "ui/widgets/GameEventHandles.h"
#include "ui/widgets/LuaMonoComponent.h"
#include "ui/widgets/LuaUIEvent.h"
#include "ui/widgets/UISkewImage.h"

template <>
struct luahost::HandleTraits<luagame::GameEventHandles>
    : luahost::EngineObjectHandle<luagame::GameEventHandles> {};
template <>
struct luahost::HandleTraits<luagame::LuaUIEvent>
    : luahost::EngineObjectHandle<luagame::LuaUIEvent> {};
template <>
struct luahost::HandleTraits<luagame::LuaMonoComponent>
    : luahost::EngineObjectHandle<luagame::LuaMonoComponent> {};
template <>
struct luahost::HandleTraits<luagame::UISkewImage>
    : luahost::EngineObjectHandle<luagame::UISkewImage> {};
template <>
struct luahost::HandleTraits<luagame::CFixGridRect>
    : luahost::EngineObjectHandle<luagame::CFixGridRect> {};
template <>
struct luahost::HandleTraits<luagame::TipsManager>
    : luahost::EngineObjectHandle<luagame::TipsManager> {};

namespace luagame {

// Needs the engine's UI classes bound first.
void BindWidgets(lua_State* L);
// TipsManager.ShowTips; a broken tips layer is a Lua error in the calling script.
void BindTipsManager(lua_State* L);

}  // namespace luagame
