/*
 * Publishes GameTools and its address family enum to Lua as static tables. Functions whose
 * signatures suit the binder are bound directly, while the small wrappers here unpack results,
 * turn failed outcomes into ScriptError or settle which overload is meant. BindGameTools registers
 * it all on one Lua state and ties GetUdid to the preferences store without owning it.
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
// The specialization has to come before the first use of EnumInfo for this enum, so it stands
// ahead of the bindings.
template <>
struct EnumInfo<ADDRESSFAM> {
    static constexpr const char* name = "ADDRESSFAM";
    // Testing the full 64-bit value keeps a number such as 4294967296 from being narrowed to 0 and
    // accepted. A new address family must be added here too.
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

// GameTools::RandomFunction is overloaded, so its bare address would be ambiguous as a template
// argument; this wrapper fixes the form without a generator parameter.
std::vector<int> RandomFunction(int count, int minnum, int maxnum) {
    engine::Outcome<std::vector<int>> drawn = GameTools::RandomFunction(count, minnum, maxnum);
    if (!drawn.ok()) {
        throw ScriptError(drawn.error());
    }
    return std::move(drawn.value());
}

// The exponent is one more than `y`: Pow(2, 3) gives 16, not 8.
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

// Keeps three results apart: a listing failure raises a script error, an empty optional becomes
// nil, and an empty string means that no address matched.
std::optional<std::string> GetIP(ADDRESSFAM Addfam) {
    engine::Outcome<std::optional<std::string>> address = GameTools::GetIP(Addfam);
    if (!address.ok()) {
        throw ScriptError(address.error());
    }
    return address.value();
}

}  // namespace

void BindGameTools(lua_State* L, std::weak_ptr<StringPrefs> prefs) {
    // The fields are plain integers, the same 0 and 1 that EnumInfo accepts when a script passes
    // them back to GetIP.
    luahost::ClassBinder<luahost::NoInstances>(L, "ADDRESSFAM")
        .Doc("The address families GameTools.GetIP looks for.")
        .StaticField("IPv4", [] { return static_cast<int>(ADDRESSFAM::IPv4); })
        .Doc("IPv4 addresses (0).")
        .StaticField("IPv6", [] { return static_cast<int>(ADDRESSFAM::IPv6); })
        .Doc("IPv6 addresses (1).");

    // Each Doc text describes the entry just before it, so the two must be moved together. The
    // quoted names are what scripts call, so changing one breaks those scripts.
    luahost::ClassBinder<luahost::NoInstances>(L, "GameTools")
        .Doc("Number helpers, device identity and vibration.")
        .Static<&GameTools::compare>("compare")
        .Doc("True when v1 > v2 (64-bit integers).")
        .Static<&GameTools::division>("division")
        .Doc("v1 / v2 truncated toward zero, as a number; 0 for a zero divisor.")
        .Static<&GameTools::addition>("addition")
        .Doc("The decimal text of v1 + v2 (64-bit integers).")
        .Static<&GameTools::angle_360>("angle_360")
        .Doc(
            "The signed angle in degrees of the direction from \"to\" to \"from\" (z ignored), "
            "-180 to 180.")
        .Static<&GameTools::IsBangs>("IsBangs")
        .Doc("Whether the screen has a notch: always false here.")
        .Static<&GameTools::Vibrator>("Vibrator")
        .Doc("Does nothing (kept for older scripts); SetVibrator vibrates.")
        .Static<&UnitConvert>("UnitConvert")
        .Doc(
            "A large number as {number text, unit}: 1000-9999 \"K\", then steps of ten thousand "
            "\"M\", \"B\", \"T\", \"E\".")
        .Static<&RandomFunction>("RandomFunction")
        .Doc("count distinct random integers from minnum to maxnum - 1.")
        .Static<&Pow>("pow")
        .Doc("x multiplied by itself y more times (x to the power y + 1).")
        .Static<&ConvertDateTimeInt>("ConvertDateTimeInt")
        .Doc("The Unix time in seconds of a local time (now when left out).")
        .Static<&GetIP>("GetIP")
        .Doc("The device's last network address of that family, \"\" when none, nil without IPv6.")
        .Static("GetUdid",
                [prefs] {
                    // The closure holds a weak pointer, so the binding does not keep the store
                    // alive. Locking it per call notices a closed store and holds an open one
                    // until GetUdid returns.
                    std::shared_ptr<StringPrefs> store = prefs.lock();
                    if (!store) {
                        throw ScriptError("GetUdid: the stored preferences are closed");
                    }
                    return GameTools::GetUdid(*store);
                })
        .Doc("The device's lasting id: 32 hex digits, made once and stored.")
        .Static<&GameTools::SetVibrator>("SetVibrator")
        .Doc("One short vibration (on the desktop a log line).");
}
