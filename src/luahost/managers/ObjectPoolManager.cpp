/*
 * Keeps inactive game objects under pool names so that they can be used again. Objects move
 * between the caller and a pool's free list: Get takes from the list or falls back on the factory,
 * and Release puts them back. Objects in use are not tracked, and capacity limits just what
 * Release keeps.
 */
#include "luahost/managers/ObjectPoolManager.h"

#include "engine/core/Scene.h"
#include "engine/log/Log.h"

namespace luahost {

void ObjectPoolManager::CreatePool(const std::string& name, int initialSize, int capacity,
                                   Factory factory) {
    Pool pool{std::move(factory), capacity, {}};
    // Without a factory the pool starts empty, and a factory that returns null leaves it with
    // fewer objects than asked for.
    for (int i = 0; i < initialSize && pool.factory; ++i) {
        if (engine::GameObject* made = pool.factory()) {
            made->SetActive(false);
            pool.free.emplace_back(*made);
        }
    }
    pools_[name] = std::move(pool);
}

engine::GameObject* ObjectPoolManager::Get(const std::string& name) {
    auto it = pools_.find(name);
    if (it == pools_.end()) {
        engine::Log::Error("ObjectPoolManager: no pool named '" + name + "'");
        return nullptr;
    }
    Pool& pool = it->second;
    // The object released last is handed out first.
    while (!pool.free.empty()) {
        engine::GameObject* object = pool.free.back().Get();
        pool.free.pop_back();
        if (object) {  // a pooled object destroyed meanwhile is skipped
            object->SetActive(true);
            return object;
        }
    }
    engine::GameObject* made = pool.factory ? pool.factory() : nullptr;
    if (made) {
        made->SetActive(true);
    }
    return made;
}

void ObjectPoolManager::Release(const std::string& name, engine::GameObject& object) {
    auto it = pools_.find(name);
    // Capacity counts waiting objects, not those in use: with capacity 2 and two objects free, a
    // third one is destroyed.
    if (it == pools_.end() || static_cast<int>(it->second.free.size()) >= it->second.capacity) {
        object.scene().Destroy(object);
        return;
    }
    // An object listed twice would be handed to two callers.
    for (const auto& kept : it->second.free) {
        if (kept.Get() == &object) {
            engine::Log::Error(
                "Internal error. Trying to destroy object that is already released to pool.");
            return;
        }
    }
    object.SetActive(false);
    it->second.free.emplace_back(object);
}

int ObjectPoolManager::CountInactive(const std::string& name) const {
    auto it = pools_.find(name);
    // Objects destroyed while waiting still count until Get comes across them.
    return it == pools_.end() ? 0 : static_cast<int>(it->second.free.size());
}

}  // namespace luahost
