#pragma once
// SoundManager for the Lua game scripts, reached through the registry:
//
//   local sound = ManagerRegistry.GetManager("SoundManager")
//   sound:PlayBacksound("bgm", sound:CanPlayBackSound())
//   sound:AsyLoadAudioClip({"1", "2"}, function() sound:PlaySound("1") end)
//   SoundManager.IsUseSound = false

#include <lua.hpp>

#include "audio/SoundManager.h"
#include "luahost/engine/EngineHandles.h"

template <>
struct luahost::HandleTraits<luagame::SoundManager>
    : luahost::EngineObjectHandle<luagame::SoundManager> {};

namespace luagame {

// Needs the engine's audio classes bound first (AudioClip, AudioSource).
void BindSoundManager(lua_State* L);

}  // namespace luagame
