/*
 * Gives scripts one static function, ManagerRegistry.GetManager, which finds the scene's registry
 * by way of the captured scene and returns the component stored under the name.
 */
#include "luahost/registry/ManagerRegistryLua.h"

#include <string_view>

#include "luahost/binding/ClassBinder.h"
#include "luahost/engine/EngineHandles.h"
#include "luahost/registry/ManagerRegistry.h"

namespace luahost {

void BindManagerRegistry(lua_State* L, engine::Scene& scene) {
    ClassBinder<NoInstances>(L, "ManagerRegistry")
        .Doc("The host's managers, found by name.")
        .Static("GetManager",
                [&scene](std::string_view name) -> engine::Component* {
                    // Looked up on every call: the registry comes with the start-up, after binding.
                    ManagerRegistry* registry = ManagerRegistry::Find(scene);
                    // No registry yet and no such manager look the same to a script: both give
                    // nil.
                    return registry ? registry->GetManager(name) : nullptr;
                })
        .Doc(
            "The manager registered under that name (\"LuaManager\", \"PanelManager\", ...), or "
            "nil.");
}

}  // namespace luahost
