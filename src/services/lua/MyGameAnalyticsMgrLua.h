#pragma once
// The scripts' view of MyGameAnalyticsMgr: the global class "MyGameAnalyticsMgr" with
// GetInstance, the replaceable strings and every operation the scripts may call.

#include <functional>

#include <lua.hpp>

#include "services/MyGameAnalyticsMgr.h"

// `getInstance` returns the singleton, making it on first use; it must stay callable
// while the state is open.
void BindMyGameAnalyticsMgr(lua_State* L, std::function<MyGameAnalyticsMgr&()> getInstance);
