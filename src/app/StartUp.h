#pragma once
// The registry's start-up, run by the notification "StartUp": the environment check, the
// message view on "GlobalGenerator" (when that object exists), the "DispatchMessage"
// command, then the managers on the "GameManager" object in their fixed order.

#include <deque>
#include <string>

#include "app/AppServices.h"
#include "base/Manager.h"
#include "luahost/registry/ManagerRegistry.h"

namespace luagame {

inline constexpr const char* kStartUpCommand = "StartUp";

// Registers the "StartUp" command; `services` must outlive the registry.
void RegisterStartUpCommand(luahost::ManagerRegistry& registry, AppServices& services);

// The registry's debugging overlay: keeps the latest "UpdateMessage" texts to show.
class MessageView : public View {
public:
    static constexpr size_t kKeptLines = 20;
    const char* TypeName() const override { return "MessageView"; }
    void Awake() override;
    void OnDestroy() override;
    void OnMessage(const luahost::Notification& message) override;
    const std::deque<std::string>& lines() const { return lines_; }

private:
    std::deque<std::string> lines_;
};

}  // namespace luagame
