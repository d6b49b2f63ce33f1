#pragma once
// The manager registry: managers by name, each a component of the object named
// "GameManager"; commands run by notification name; views that receive notifications.
// The registry is itself a component on that object, so everything in the scene reaches
// it through the scene, without a global.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "luahost/registry/Notification.h"

namespace luahost {

// Receives the notifications it asked for.
class NotificationReceiver {
public:
    virtual ~NotificationReceiver() = default;
    virtual void OnMessage(const Notification& message) = 0;
};

class ManagerRegistry : public engine::Component {
public:
    static constexpr const char* kHostObjectName = "GameManager";

    const char* TypeName() const override { return "ManagerRegistry"; }
    bool WantsUpdate() const override { return false; }

    // The registry of the scene: the one on the "GameManager" object, created there
    // (and the object too, with a logged warning) when it does not exist yet.
    static ManagerRegistry& Of(engine::Scene& scene);
    // Without creating anything: null when there is none.
    static ManagerRegistry* Find(engine::Scene& scene);

    // Adds the manager as a component of the "GameManager" object under `name`.
    template <class T, class... Args>
    T& AddManager(const std::string& name, Args&&... args) {
        T& manager = gameObject().AddComponent<T>(std::forward<Args>(args)...);
        managers_[name] = engine::Ref<engine::Component>(manager);
        return manager;
    }
    // The manager registered under `name`, or null (never registered, or destroyed).
    engine::Component* GetManager(std::string_view name) const;
    template <class T>
    T* GetManager(std::string_view name) const {
        return dynamic_cast<T*>(GetManager(name));
    }
    void RemoveManager(std::string_view name);
    bool HasManager(std::string_view name) const { return GetManager(name) != nullptr; }

    using Command = std::function<void(const Notification&)>;
    void RegisterCommand(const std::string& name, Command command);
    bool HasCommand(const std::string& name) const { return commands_.count(name) > 0; }

    // A view hears the names it lists; it must unregister before it goes.
    void RegisterView(NotificationReceiver& view, std::vector<std::string> names);
    void RemoveView(NotificationReceiver& view);

    // Runs the command of that name, then tells every view that listens for it.
    void SendNotification(const std::string& name, std::any body = {});

private:
    std::map<std::string, engine::Ref<engine::Component>, std::less<>> managers_;
    std::map<std::string, Command> commands_;
    struct ViewEntry {
        NotificationReceiver* view;
        std::vector<std::string> names;
    };
    std::vector<ViewEntry> views_;
};

// Base of components that use the registry: finds it once and caches the managers it
// looks up by name. A manager that was never registered yields null.
class RegistryClient : public engine::Component {
public:
    ManagerRegistry& Registry() const;

    template <class T>
    T* CachedManager(const std::string& name) const {
        auto it = cache_.find(name);
        if (it != cache_.end()) {
            if (auto* hit = dynamic_cast<T*>(it->second.Get())) {
                return hit;
            }
        }
        auto* found = Registry().GetManager<T>(name);
        if (found) {
            cache_[name] = engine::Ref<engine::Component>(*found);
        }
        return found;
    }

private:
    mutable engine::Ref<ManagerRegistry> registry_;
    mutable std::map<std::string, engine::Ref<engine::Component>> cache_;
};

}  // namespace luahost
