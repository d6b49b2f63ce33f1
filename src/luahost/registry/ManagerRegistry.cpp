/*
 * Looks managers up by name, runs commands and passes notifications to views, with all the state
 * held by one component on a host object that the scene finds by name. Find leaves the scene as it
 * is, while Of creates whatever is missing. A notification goes to its command first and then to
 * the views that listed its name, in the order they were registered. Components built on
 * RegistryClient keep the registry they found and look it up again once that reference yields
 * null.
 */
#include "luahost/registry/ManagerRegistry.h"

#include <algorithm>

#include "engine/log/Log.h"

namespace luahost {

ManagerRegistry* ManagerRegistry::Find(engine::Scene& scene) {
    engine::GameObject* host = scene.Find(kHostObjectName);
    return host ? host->GetComponent<ManagerRegistry>() : nullptr;
}

ManagerRegistry& ManagerRegistry::Of(engine::Scene& scene) {
    engine::GameObject* host = scene.Find(kHostObjectName);
    if (!host) {
        engine::Log::Warning("no object named \"GameManager\" in the scene; creating one");
        host = &scene.CreateGameObject(kHostObjectName);
    }
    if (auto* registry = host->GetComponent<ManagerRegistry>()) {
        return *registry;
    }
    return host->AddComponent<ManagerRegistry>();
}

engine::Component* ManagerRegistry::GetManager(std::string_view name) const {
    auto it = managers_.find(name);
    return it == managers_.end() ? nullptr : it->second.Get();
}

// Forgets the name but leaves the component on its object, so a RegistryClient that has cached the
// manager still gets it while it lives. An unknown name does nothing.
void ManagerRegistry::RemoveManager(std::string_view name) {
    auto it = managers_.find(name);
    if (it != managers_.end()) {
        managers_.erase(it);
    }
}

void ManagerRegistry::RegisterCommand(const std::string& name, Command command) {
    commands_[name] = std::move(command);
}

void ManagerRegistry::RegisterView(NotificationReceiver& view, std::vector<std::string> names) {
    // Registering a view again replaces its names and moves it to the end of the order, so a view
    // has at most one entry.
    RemoveView(view);
    views_.push_back({&view, std::move(names)});
}

void ManagerRegistry::RemoveView(NotificationReceiver& view) {
    views_.erase(std::remove_if(views_.begin(), views_.end(),
                                [&](const ViewEntry& e) { return e.view == &view; }),
                 views_.end());
}

void ManagerRegistry::SendNotification(const std::string& name, std::any body) {
    Notification message{name, std::move(body)};
    if (auto it = commands_.find(name); it != commands_.end()) {
        Command command = it->second;  // a copy: the command may replace itself
        command(message);
    }
    // Gathered after the command has run, so views it registers hear this message too. The
    // separate list lets OnMessage add or remove views without invalidating the loop that calls
    // them.
    std::vector<NotificationReceiver*> listeners;
    for (const ViewEntry& e : views_) {
        if (std::find(e.names.begin(), e.names.end(), name) != e.names.end()) {
            listeners.push_back(e.view);
        }
    }
    for (NotificationReceiver* view : listeners) {
        // A view removed by an earlier listener is skipped.
        bool still = std::any_of(views_.begin(), views_.end(),
                                 [&](const ViewEntry& e) { return e.view == view; });
        if (still) {
            view->OnMessage(message);
        }
    }
}

ManagerRegistry& RegistryClient::Registry() const {
    if (auto* registry = registry_.Get()) {
        return *registry;
    }
    // A manager sits on the registry's own object, which a lookup by name no longer finds
    // once it is inactive or being destroyed.
    ManagerRegistry* own = gameObject().GetComponent<ManagerRegistry>();
    ManagerRegistry& registry = own ? *own : ManagerRegistry::Of(scene());
    registry_ = engine::Ref<ManagerRegistry>(registry);
    return registry;
}

}  // namespace luahost
