/*
 * Connects a button's clicks to one stored script function, which receives the button's object.
 */
#include "ui/widgets/LuaUIEvent.h"

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "luahost/engine/EngineHandles.h"

namespace luagame {

void LuaUIEvent::AddClick(luahost::LuaFunction luafunc) {
    // Refusing a second function also prevents a second button listener, which would run the
    // function twice per click.
    if (gameObject().IsDestroying() || !luafunc.IsSet() || onClickFuc.IsSet()) {
        return;
    }
    onClickFuc = std::move(luafunc);
    if (auto* button = gameObject().GetComponent<engine::Button>()) {
        // The listener belongs to the button and may outlast this component, so it holds a Ref and
        // checks it at each click.
        engine::Ref<LuaUIEvent> self(this);
        button->onClick.AddListener([self] {
            if (LuaUIEvent* relay = self.Get()) {
                relay->OnClick();
            }
        });
    }
}

void LuaUIEvent::OnClick() {
    if (onClickFuc.IsSet()) {
        onClickFuc.Call(&gameObject());
    }
}

void LuaUIEvent::RemoveClick() {
    // A listener left behind would add to the one from the next AddClick.
    if (auto* button = gameObject().GetComponent<engine::Button>()) {
        button->onClick.RemoveAllListeners();
    }
    onClickFuc.Release();
}

void LuaUIEvent::OnDestroy() {
    onClickFuc.Release();
}

}  // namespace luagame
