/*
 * Runs the binders of the UI and sound classes on one Lua state.
 */
#include "ui/lua/UiLua.h"

#include "audio/lua/SoundManagerLua.h"
#include "ui/lua/PanelManagerLua.h"
#include "ui/lua/WidgetsLua.h"

namespace luagame {

void BindUiClasses(lua_State* L) {
    BindPanelManager(L);
    BindSoundManager(L);
    BindTipsManager(L);
    BindWidgets(L);
}

}  // namespace luagame
