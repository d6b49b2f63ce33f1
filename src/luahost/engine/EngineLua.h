#pragma once
// Binders of the engine's own types for the game's Lua state. Each takes the context it
// needs by reference; it must outlive the Lua state (the LuaManager closes the state
// before the scene and the application's services go).
//
//   lua.AddBinder([&engine](lua_State* L) { luahost::BindEngine(L, engine, prefs); });

#include <lua.hpp>

namespace engine {
class Engine;
class Input;
class Prefs;
class Scene;
struct Time;
class TypeRegistry;
}  // namespace engine

namespace luahost {

// Vector2, Vector3, Color.
void BindMath(lua_State* L);
// Component, Transform, GameObject (New and Find work in `scene`). Components' reflected
// fields (the process-wide registry, or `types`) read and write as properties:
// go:GetComponent("Mover").speed = 2, for a type with or without a binding of its own.
void BindGameObjects(lua_State* L, engine::Scene& scene);
void BindGameObjects(lua_State* L, engine::Scene& scene, const engine::TypeRegistry& types);
// Time.deltaTime, Time.time, Time.frameCount, ...
void BindTime(lua_State* L, engine::Time& time);
// Input.GetKeyDown("a"), Input.GetAxis("Horizontal"), ...
void BindInput(lua_State* L, const engine::Input& input);
// Prefs.SetInt / GetInt / ... on the stored preferences.
void BindPrefs(lua_State* L, engine::Prefs& prefs);

// Collider2D, BoxCollider2D, CircleCollider2D (after BindGameObjects).
void BindPhysics(lua_State* L);
// SkeletonAnimation (after BindGameObjects).
void BindAnimation(lua_State* L);
// SpriteRenderer, TextMesh, Camera (after BindGameObjects).
void BindRender(lua_State* L);

// All of the above for one running engine.
void BindEngine(lua_State* L, engine::Engine& engine, engine::Prefs& prefs);

}  // namespace luahost
