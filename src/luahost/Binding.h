#pragma once
// Everything a wrapper file needs: the state, function references and the binding layer.

#include "luahost/LuaFunction.h"
#include "luahost/LuaState.h"
#include "luahost/LuaValue.h"
#include "luahost/ProtectedCall.h"
#include "luahost/binding/ApiListing.h"
#include "luahost/binding/ClassBinder.h"
#include "luahost/binding/Errors.h"
#include "luahost/binding/Stack.h"
