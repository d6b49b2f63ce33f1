#pragma once
// PanelManager for the Lua game scripts, reached through the registry:
//
//   local panels = ManagerRegistry.GetManager("PanelManager")
//   panels:CreatePanel("Login", function(panel) panels:ShowOpenEffect(panel, 1) end)
//   local call = panels:StartDelayedCall(2, function() ... end)
//   panels:StopDelayedCall(call)

#include <lua.hpp>

#include "luahost/engine/EngineHandles.h"
#include "ui/PanelManager.h"

template <>
struct luahost::HandleTraits<luagame::PanelManager>
    : luahost::EngineObjectHandle<luagame::PanelManager> {};

namespace luagame {

// Needs Component and GameObject bound first (luahost::BindGameObjects).
void BindPanelManager(lua_State* L);

}  // namespace luagame
