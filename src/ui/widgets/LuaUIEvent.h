#pragma once
// Relays the clicks of a button to one script function, called with the button's object.
// The first registration wins; RemoveClick clears the way for another.

#include "engine/core/Component.h"
#include "luahost/LuaFunction.h"

namespace luagame {

class LuaUIEvent : public engine::Component {
public:
    const char* TypeName() const override { return "LuaUIEvent"; }
    bool WantsUpdate() const override { return false; }

    // Ignored for an unset function, or while a click function is set. Otherwise stores
    // it and, when the object has a button, listens to the button's clicks.
    void AddClick(luahost::LuaFunction luafunc);
    // Removes every run-time listener of the button's click (other code's included; the
    // template's own calls stay) and releases the click function.
    void RemoveClick();

    void OnDestroy() override;

    luahost::LuaFunction onClickFuc;

private:
    void OnClick();
};

}  // namespace luagame
