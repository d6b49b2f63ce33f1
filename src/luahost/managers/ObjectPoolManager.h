#pragma once
// The registry's object-pool manager ("ObjectPoolManager"): named pools of inactive
// copies of a template object, handed out and taken back. Copying objects is the
// engine's job; the manager is given the copy function so it stays independent of it.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace luahost {

class ObjectPoolManager : public engine::Component {
public:
    using Factory = std::function<engine::GameObject*()>;

    const char* TypeName() const override { return "ObjectPoolManager"; }
    bool WantsUpdate() const override { return false; }

    // Creates (or replaces) a pool that keeps up to `capacity` returned objects; it
    // makes `initialSize` of them at once.
    void CreatePool(const std::string& name, int initialSize, int capacity, Factory factory);
    bool HasPool(const std::string& name) const { return pools_.count(name) > 0; }
    // An object from the pool (made by the factory when the pool is empty), activated.
    // Null for an unknown pool or a factory that made nothing.
    engine::GameObject* Get(const std::string& name);
    // Deactivates and keeps the object, or destroys it when the pool is full or unknown.
    void Release(const std::string& name, engine::GameObject& object);
    int CountInactive(const std::string& name) const;

private:
    struct Pool {
        Factory factory;
        int capacity = 0;
        std::vector<engine::Ref<engine::GameObject>> free;
    };
    std::map<std::string, Pool> pools_;
};

}  // namespace luahost
