#include "ui/lua/UiLua.h"

#include "ui/lua/PanelManagerLua.h"

namespace luagame {

void BindUiClasses(lua_State* L) {
    BindPanelManager(L);
}

}  // namespace luagame
