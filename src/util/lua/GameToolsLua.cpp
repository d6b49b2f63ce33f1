/*
 * Registers the game tools and the address family constants with a Lua state. Functions whose
 * results suit the binder are bound directly; the others go through local wrappers that unpack an
 * engine Outcome and raise its error as a ScriptError, or choose between C++ overloads. The
 * preference store is looked up again on each GetUdid call.
 */
#include "util/lua/GameToolsLua.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "luahost/binding/ClassBinder.h"
#include "luahost/binding/DateTimeStack.h"
#include "util/GameTools.h"

namespace luahost {
template <>
struct EnumInfo<ADDRESSFAM> {
    static constexpr const char* name = "ADDRESSFAM";
    // Must accept exactly the enumerators of ADDRESSFAM, so a new one has to be added here and to
    // the static fields in BindGameTools.
    static bool Valid(int64_t value) { return value == 0 || value == 1; }
};
}  // namespace luahost

namespace {

using luahost::ScriptError;

// The Lua side gets the pair as an array {number text, unit}.
std::vector<std::string> UnitConvert(int64_t val) {
    std::array<std::string, 2> parts = GameTools::UnitConvert(val);
    return {parts[0], parts[1]};
}

// Its fixed signature selects the overload that seeds its own generator; the other one needs an
// engine::Random.
std::vector<int> RandomFunction(int count, int minnum, int maxnum) {
    engine::Outcome<std::vector<int>> drawn = GameTools::RandomFunction(count, minnum, maxnum);
    if (!drawn.ok()) {
        throw ScriptError(drawn.error());
    }
    return std::move(drawn.value());
}

double Pow(double x, int y) {
    engine::Outcome<double> power = GameTools::pow(x, y);
    if (!power.ok()) {
        throw ScriptError(power.error());
    }
    return power.value();
}

// Without an argument: the current time.
int32_t ConvertDateTimeInt(std::optional<std::tm> time) {
    if (!time) {
        return GameTools::ConvertDateTimeInt(std::chrono::system_clock::now());
    }
    return GameTools::ConvertDateTimeInt(*time);
}

// Two outcomes stay apart here: a failed listing is raised as a script error, while an absent
// address is passed on as an empty optional.
std::optional<std::string> GetIP(ADDRESSFAM Addfam) {
    engine::Outcome<std::optional<std::string>> address = GameTools::GetIP(Addfam);
    if (!address.ok()) {
        throw ScriptError(address.error());
    }
    return address.value();
}

}  // namespace

void BindGameTools(lua_State* L, std::weak_ptr<StringPrefs> prefs) {
    luahost::ClassBinder<luahost::NoInstances>(L, "ADDRESSFAM")
        .StaticField("IPv4", [] { return static_cast<int>(ADDRESSFAM::IPv4); })
        .StaticField("IPv6", [] { return static_cast<int>(ADDRESSFAM::IPv6); });

    // Names without "GameTools::" refer to the wrappers above, not to the class's own functions of
    // the same name.
    luahost::ClassBinder<luahost::NoInstances>(L, "GameTools")
        .Static<&GameTools::compare>("compare")
        .Static<&GameTools::division>("division")
        .Static<&GameTools::addition>("addition")
        .Static<&GameTools::angle_360>("angle_360")
        .Static<&GameTools::IsBangs>("IsBangs")
        .Static<&GameTools::Vibrator>("Vibrator")
        .Static<&UnitConvert>("UnitConvert")
        .Static<&RandomFunction>("RandomFunction")
        .Static<&Pow>("pow")
        .Static<&ConvertDateTimeInt>("ConvertDateTimeInt")
        .Static<&GetIP>("GetIP")
        .Static("GetUdid",
                [prefs] {
                    // The capture is weak, so the binding does not keep the store alive. Locking
                    // it holds the store for the length of this call, and a store already gone
                    // becomes a script error.
                    std::shared_ptr<StringPrefs> store = prefs.lock();
                    if (!store) {
                        throw ScriptError("GetUdid: the stored preferences are closed");
                    }
                    return GameTools::GetUdid(*store);
                })
        .Static<&GameTools::SetVibrator>("SetVibrator");
}
