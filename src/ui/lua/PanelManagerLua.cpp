/*
 * Gives the Lua scripts their view of PanelManager. BindPanelManager registers the class, and
 * small adapter functions stand between the scripts' arguments and the manager where a type has to
 * be converted or a value checked. Script functions that must run a single time pass through Once,
 * which hands the manager an ordinary std::function. Arguments that are out of range raise an
 * ArgError before the manager is called.
 */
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
    // A missing argument and an unset function both give an empty std::function, which callers can
    // test for.
    if (!script || !script->IsSet()) {
        return {};
    }
    // All copies of the returned callable share this one LuaFunction, so a release through one
    // copy holds for the others.
    auto ref = std::make_shared<LuaFunction>(std::move(*script));
    return [ref](A... args) {
        // The call comes first, so the function is still held while it runs.
        ref->Call(args...);
        ref->Release();
    };
}

// The manager passes the new panel by reference while the script's function takes a pointer, so a
// second callable converts between the two.
void CreatePanel(PanelManager& panels, const std::string& name, Script func,
                 std::optional<std::string> assetBundleName) {
    std::function<void(engine::GameObject*)> call = Once<engine::GameObject*>(std::move(func));
    PanelManager::PanelCallback done;
    // Wrapping an empty call would make done look set, and running it would throw
    // std::bad_function_call.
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
    // The pick is from 1 to num, so 0 or less leaves nothing to pick. The error names argument 2
    // because the manager itself, before the colon, is argument 1.
    if (num < 1) {
        throw luahost::ArgError(2, "num must be at least 1, got " + std::to_string(num));
    }
    return panels.GetRandomByNum(num);
}

// The handle goes out as a Lua number; a double holds integers exactly up to 2^53. Unlike in
// CreatePanel, the function is not optional.
double StartDelayedCall(PanelManager& panels, luahost::Seconds time, LuaFunction func) {
    return static_cast<double>(panels.StartDelayedCall(time.value, Once<>(std::move(func))));
}

// Anything that is not a handle of a waiting call is ignored, as the handle of a call
// that has finished or was stopped is.
void StopDelayedCall(PanelManager& panels, luahost::LuaValue routine) {
    // Tested before the cast: nil, a string, 0 or -1 ends here without an error, while 1 or more
    // goes on to the manager.
    if (routine.IsInteger() && routine.AsInteger() >= 1) {
        panels.StopDelayedCall(static_cast<PanelManager::DelayedCallHandle>(routine.AsInteger()));
    }
}

// The optional parameter lets scripts call this with or without an argument.
void StopAllDelayedCalls(PanelManager& panels, std::optional<luahost::LuaValue>) {
    panels.StopAllDelayedCalls();
}

void AddLuaBehaviour(PanelManager& panels, engine::GameObject* go) {
    panels.AddLuaBehaviour(go);
}

std::vector<int> GetDatas(PanelManager& panels, std::vector<int> datas, std::vector<int> widgets,
                          int count) {
    // Three entries with two weights raise an error at argument 3, the weights; three entries with
    // four weights pass. The count goes on unchecked.
    if (widgets.size() < datas.size()) {
        throw luahost::ArgError(3, "one weight per entry: " + std::to_string(datas.size()) +
                                       " entries, " + std::to_string(widgets.size()) + " weights");
    }
    return panels.GetDatas(datas, widgets, count);
}

}  // namespace

// Methods whose signatures suit Lua are bound directly, the others through the adapters above.
// Each Doc describes the entry just before it, so a new entry belongs after the previous one's
// Doc. IsLoadPaneling and parent have a getter alone, which leaves scripts no way to assign them.
void BindPanelManager(lua_State* L) {
    luahost::ClassBinder<PanelManager>(L, "PanelManager")
        .Doc("Opens and closes the scripts' panels, loaded by name from their bundles.")
        .Base<engine::Component>()
        .Property("IsLoadPaneling", [](PanelManager& p) { return p.IsLoadPaneling; })
        .Doc("True from the start of a panel load until the panel is placed.")
        .Property("parent", [](PanelManager& p) { return p.parent.Get(); })
        .Doc("The parent of all panels: the UI root's transform.")
        .Method<&CreatePanel>("CreatePanel")
        .Doc(
            "Copies the template XPanel of the bundle x (for the name X; or the bundle given) "
            "under the UI root, then calls f(panel).")
        .Method<&PanelManager::ClosePanel>("ClosePanel")
        .Doc("Destroys the open panel XPanel (for the name X).")
        .Method<&AddLuaBehaviour>("AddLuaBehaviour")
        .Doc("Accepted and ignored (kept for older scripts).")
        .Method<&PanelManager::SetShowGUI>("SetShowGUI")
        .Doc("Shows or hides the whole UI root (once a panel was opened).")
        .Method<&ResizeImage>("ResizeImage")
        .Doc("Sets a UI object's width and height (-1 keeps one as it is).")
        .Method<&PanelManager::IsBeMainPanel>("IsBeMainPanel")
        .Doc("True when the main screen is uncovered: no panel loading and none open over it.")
        .Method<&ShowOpenEffect>("ShowOpenEffect")
        .Doc(
            "Shows the panel with a pop-in: from scale 0.01 to the scale given (1 when below 0) in "
            "0.2 s.")
        .Method<&PanelManager::GetRandomByWidgets>("GetRandomByWidgets")
        .Doc("A weighted pick among 1, 2, 3 and 4, the four weights given.")
        .Method<&GetRandomByNum>("GetRandomByNum")
        .Doc("A pick among 1 to num, all equally likely.")
        .Method<&GetDatas>("GetDatas")
        .Doc("The count keys with the best random scores, each weighted by its weight.")
        .Method<&StartDelayedCall>("StartDelayedCall")
        .Doc("Calls f() once after the seconds given; returns a handle for StopDelayedCall.")
        .Method<&StopDelayedCall>("StopDelayedCall")
        .Doc("Cancels the delayed call with that handle.")
        .Method<&StopAllDelayedCalls>("StopAllDelayedCalls")
        .Doc("Cancels every delayed call (the argument is ignored).");
}

}  // namespace luagame
