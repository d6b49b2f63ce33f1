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
class UiSystem;
}  // namespace engine

namespace luahost {

// Vector2, Vector3, Color.
void BindMath(lua_State* L);
// Component, Transform, GameObject (New, Find and Instantiate work in `scene`; the
// global newObject(template) is GameObject.Instantiate). Components' reflected
// fields (the process-wide registry, or `types`) read and write as properties:
// go:GetComponent("Mover").speed = 2, for a type with or without a binding of its own.
void BindGameObjects(lua_State* L, engine::Scene& scene);
void BindGameObjects(lua_State* L, engine::Scene& scene, const engine::TypeRegistry& types);
// Time.deltaTime, Time.time, Time.frameCount, ...
void BindTime(lua_State* L, engine::Time& time);
// Input.GetKeyDown("a"), Input.GetAxis("Horizontal"), Input.QueuePointer("down", x, y), ...
void BindInput(lua_State* L, engine::Input& input);
// Prefs.SetInt / GetInt / ... on the stored preferences.
void BindPrefs(lua_State* L, engine::Prefs& prefs);

// The UI types (RectTransform, Image, Text, Button, ScrollRect, CanvasGroup, EventTrigger,
// the pointer event records, Sprite, Texture) and, with `ui`, RectTransformUtility,
// Screen and EventSystem. Needs BindGameObjects first.
void BindUi(lua_State* L, engine::UiSystem* ui);
// AudioClip, AudioSource, AudioListener. Needs BindGameObjects first.
void BindAudio(lua_State* L);
// Collider2D, BoxCollider2D, CircleCollider2D (after BindGameObjects).
void BindPhysics(lua_State* L);
// SkeletonAnimation (after BindGameObjects).
void BindAnimation(lua_State* L);
// SpriteRenderer, TextMesh, Camera (after BindGameObjects).
void BindRender(lua_State* L);

// All of the above for one running engine (the UI system found through its scene).
void BindEngine(lua_State* L, engine::Engine& engine, engine::Prefs& prefs);

}  // namespace luahost
