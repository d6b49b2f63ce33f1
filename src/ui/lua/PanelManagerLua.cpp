#include "ui/lua/PanelManagerLua.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "luahost/LuaFunction.h"
#include "luahost/LuaValue.h"
#include "luahost/binding/ClassBinder.h"
#include "luahost/binding/Seconds.h"

namespace luagame {
namespace {

using luahost::LuaFunction;
using Script = std::optional<LuaFunction>;

// Runs the script's function once, then releases it (std::function needs a copyable
// target, hence the shared reference).
template <class... A>
std::function<void(A...)> Once(Script script) {
    if (!script || !script->IsSet()) {
        return {};
    }
    auto ref = std::make_shared<LuaFunction>(std::move(*script));
    return [ref](A... args) {
        ref->Call(args...);
        ref->Release();
    };
}

void CreatePanel(PanelManager& panels, const std::string& name, Script func,
                 std::optional<std::string> assetBundleName) {
    std::function<void(engine::GameObject*)> call = Once<engine::GameObject*>(std::move(func));
    PanelManager::PanelCallback done;
    if (call) {
        done = [call](engine::GameObject& panel) { call(&panel); };
    }
    panels.CreatePanel(name, std::move(done), assetBundleName);
}

void ResizeImage(PanelManager& panels, engine::GameObject* window, float width, float height) {
    panels.ResizeImage(window, width, height);
}

void ShowOpenEffect(PanelManager& panels, engine::GameObject* panel, float nScale) {
    panels.ShowOpenEffect(panel, nScale);
}

int GetRandomByNum(PanelManager& panels, int num) {
    if (num < 1) {
        throw luahost::ArgError(2, "num must be at least 1, got " + std::to_string(num));
    }
    return panels.GetRandomByNum(num);
}

double StartDelayedCall(PanelManager& panels, luahost::Seconds time, LuaFunction func) {
    return static_cast<double>(panels.StartDelayedCall(time.value, Once<>(std::move(func))));
}

// Anything that is not a handle of a waiting call is ignored, as the handle of a call
// that has finished or was stopped is.
void StopDelayedCall(PanelManager& panels, luahost::LuaValue routine) {
    if (routine.IsInteger() && routine.AsInteger() >= 1) {
        panels.StopDelayedCall(static_cast<PanelManager::DelayedCallHandle>(routine.AsInteger()));
    }
}

void StopAllDelayedCalls(PanelManager& panels, std::optional<luahost::LuaValue>) {
    panels.StopAllDelayedCalls();
}

void AddLuaBehaviour(PanelManager& panels, engine::GameObject* go) {
    panels.AddLuaBehaviour(go);
}

std::vector<int> GetDatas(PanelManager& panels, std::vector<int> datas, std::vector<int> widgets,
                          int count) {
    if (widgets.size() < datas.size()) {
        throw luahost::ArgError(3, "one weight per entry: " + std::to_string(datas.size()) +
                                       " entries, " + std::to_string(widgets.size()) + " weights");
    }
    return panels.GetDatas(datas, widgets, count);
}

}  // namespace

void BindPanelManager(lua_State* L) {
    luahost::ClassBinder<PanelManager>(L, "PanelManager")
        .Base<engine::Component>()
        .Property("IsLoadPaneling", [](PanelManager& p) { return p.IsLoadPaneling; })
        .Property("parent", [](PanelManager& p) { return p.parent.Get(); })
        .Method<&CreatePanel>("CreatePanel")
        .Method<&PanelManager::ClosePanel>("ClosePanel")
        .Method<&AddLuaBehaviour>("AddLuaBehaviour")
        .Method<&PanelManager::SetShowGUI>("SetShowGUI")
        .Method<&ResizeImage>("ResizeImage")
        .Method<&PanelManager::IsBeMainPanel>("IsBeMainPanel")
        .Method<&ShowOpenEffect>("ShowOpenEffect")
        .Method<&PanelManager::GetRandomByWidgets>("GetRandomByWidgets")
        .Method<&GetRandomByNum>("GetRandomByNum")
        .Method<&GetDatas>("GetDatas")
        .Method<&StartDelayedCall>("StartDelayedCall")
        .Method<&StopDelayedCall>("StopDelayedCall")
        .Method<&StopAllDelayedCalls>("StopAllDelayedCalls");
}

}  // namespace luagame
