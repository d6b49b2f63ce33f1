#pragma once
// Bases of the registry's managers and of the objects that hear its notifications.
// A Manager reaches the other managers by their registry names, each looked up once and
// then cached; a manager that was never registered is null. Neither does anything per
// frame.

#include <string>

#include "luahost/managers/ObjectPoolManager.h"
#include "luahost/managers/ThreadManager.h"
#include "luahost/managers/TimerManager.h"
#include "luahost/registry/ManagerRegistry.h"

namespace luagame {

class ResourceManager;

class Manager : public luahost::RegistryClient {
public:
    bool WantsUpdate() const override { return false; }

    luahost::TimerManager* TimerManager() const {
        return CachedManager<luahost::TimerManager>("TimeManager");
    }
    luahost::ThreadManager* ThreadManager() const {
        return CachedManager<luahost::ThreadManager>("ThreadManager");
    }
    luahost::ObjectPoolManager* ObjectPoolManager() const {
        return CachedManager<luahost::ObjectPoolManager>("ObjectPoolManager");
    }
    luagame::ResourceManager* ResManager() const;
    // Managers this application never creates answer null.
    engine::Component* NetworkManager() const {
        return CachedManager<engine::Component>("NetworkManager");
    }
    engine::Component* SoundManager() const {
        return CachedManager<engine::Component>("SoundManager");
    }
};

class View : public luahost::RegistryClient, public luahost::NotificationReceiver {
public:
    bool WantsUpdate() const override { return false; }
    void OnMessage(const luahost::Notification&) override {}
};

}  // namespace luagame
