#include "services/lua/MyGameAnalyticsMgrLua.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "luahost/LuaFunction.h"
#include "luahost/binding/ClassBinder.h"
#include "luahost/binding/JsonStack.h"

namespace luahost {

// Scripts hold the singleton by id, so a script that kept it past shut-down gets a clear
// error instead of a dangling object.
template <>
struct HandleTraits<MyGameAnalyticsMgr> {
    // The id is ignored: there is one singleton, so a handle follows whatever `instance` holds now
    // and resolves to null when it holds nothing.
    static MyGameAnalyticsMgr* Resolve(uint64_t) { return MyGameAnalyticsMgr::instance; }
    static uint64_t IdOf(const MyGameAnalyticsMgr&) { return 1; }
    static std::string Describe(uint64_t) { return "instance"; }
};

// An analytics parameter is a pair {name, value}; the value a string or a number.
template <>
struct Stack<AnalyticsParameter> {
    static AnalyticsParameter Check(lua_State* L, int index) {
        if (lua_type(L, index) != LUA_TTABLE) {
            ThrowTypeError(L, index, "{name, value} pair");
        }
        AnalyticsParameter parameter;
        // `index` must be absolute, since after this push a negative index would name a different
        // slot. Raw access reads the table itself and runs no metamethods.
        lua_rawgeti(L, index, 1);
        lua_rawgeti(L, index, 2);
        int valueType = lua_type(L, -1);
        // Types are tested with lua_type because lua_tostring also accepts numbers: {5, "x"} is
        // refused here instead of being given the name "5".
        if (lua_type(L, -2) != LUA_TSTRING ||
            (valueType != LUA_TSTRING && valueType != LUA_TNUMBER)) {
            throw ArgError(index, "analytics parameter must be {name, string or number}");
        }
        // The pointer belongs to Lua and is sure to be valid only while the string is on the
        // stack, so the pair is popped after both values are taken.
        parameter.name = lua_tostring(L, -2);
        if (valueType == LUA_TSTRING) {
            parameter.value = lua_tostring(L, -1);
        } else {
            lua_Number number = lua_tonumber(L, -1);
            // Whole numbers become integers: 3.0 is stored as 3, while 2.5 stays a floating-point
            // value. The bound lies just under the int64_t limit of about 9.22e18, beyond which
            // the cast would be undefined, so 1e19 and infinity stay floating-point. NaN fails the
            // first comparison and does too.
            if (std::floor(number) == number && std::fabs(number) < 9.2e18) {
                parameter.value = static_cast<int64_t>(number);
            } else {
                parameter.value = number;
            }
        }
        lua_pop(L, 2);
        return parameter;
    }
    // Accepts any table without looking inside; a malformed pair is reported later by Check().
    static int Match(lua_State* L, int index) { return lua_type(L, index) == LUA_TTABLE ? 1 : 0; }
    static std::string Name(lua_State*) { return "{name, value}"; }
};

}  // namespace luahost

namespace {

using luahost::LuaFunction;
using luahost::ScriptError;
using ordered_json = nlohmann::ordered_json;

// Taken by value so the text can be moved out. Callers that only care about failure ignore the
// returned string.
std::string OrRaise(engine::Outcome<std::string> result) {
    if (!result.ok()) {
        throw ScriptError(result.error());
    }
    return std::move(result.value());
}

void Dot(MyGameAnalyticsMgr& mgr, int type, std::optional<ordered_json> param) {
    // A missing parameter is passed on as JSON null, the value of a default-constructed
    // ordered_json.
    OrRaise(mgr.Dot(type, param ? *param : ordered_json()));
}

void SdkDot(MyGameAnalyticsMgr& mgr, const std::string& eventName,
            std::optional<std::vector<AnalyticsParameter>> parameters) {
    // Without a parameter list nothing is sent and no error is raised; a list that is present but
    // empty is still passed on.
    if (parameters) {
        mgr.SdkDot(eventName, *parameters);
    }
}

// Always nil: the board arrives later, through the callback.
std::optional<std::string> GetRank(MyGameAnalyticsMgr& mgr, int topnum,
                                   std::optional<LuaFunction> callback) {
    // Stays empty when the script gives no callback, and the request is made all the same.
    TextCallback onReply;
    if (callback && callback->IsSet()) {
        // std::function needs a copyable target; the reference itself is released when
        // the manager drops the callback.
        auto ref = std::make_shared<LuaFunction>(std::move(*callback));
        onReply = [ref](const std::string& text) { ref->Call(text); };
    }
    // A failure reported by the call itself is raised at once, not delivered through the callback.
    OrRaise(mgr.GetRank(topnum, std::move(onReply)));
    return std::nullopt;
}

void SetRank(MyGameAnalyticsMgr& mgr, const std::string& cenum, const std::string& level) {
    OrRaise(mgr.SetRank(cenum, level));
}

std::string Encrypt(const MyGameAnalyticsMgr& mgr, const std::string& text,
                    const std::string& key) {
    return OrRaise(mgr.Encrypt(text, key));
}

std::string Decrypt(const MyGameAnalyticsMgr& mgr, const std::string& text,
                    const std::string& key) {
    return OrRaise(mgr.Decrypt(text, key));
}

std::string EncodeBase64(const std::string& codeType, const std::string& code) {
    // The manager's function is static, so this adapter takes no instance and works before the
    // singleton exists.
    return OrRaise(MyGameAnalyticsMgr::EncodeBase64(codeType, code));
}

std::string DecodeBase64(const std::string& codeType, const std::string& code) {
    return OrRaise(MyGameAnalyticsMgr::DecodeBase64(codeType, code));
}

}  // namespace

void BindMyGameAnalyticsMgr(lua_State* L, std::function<MyGameAnalyticsMgr&()> getInstance) {
    auto get = [getInstance]() -> MyGameAnalyticsMgr& {
        MyGameAnalyticsMgr& mgr = getInstance();
        MyGameAnalyticsMgr::instance = &mgr;
        return mgr;
    };
    // One accessor pair per replaceable string of the singleton.
    auto text = [get](std::string MyGameAnalyticsMgr::*member) {
        return std::make_pair(
            [get, member] { return get().*member; },
            [get, member](std::string value) { get().*member = std::move(value); });
    };
    auto [aesGet, aesSet] = text(&MyGameAnalyticsMgr::AesKey);
    auto [ivGet, ivSet] = text(&MyGameAnalyticsMgr::iv);
    auto [dotGet, dotSet] = text(&MyGameAnalyticsMgr::dotUrl);
    auto [getRankGet, getRankSet] = text(&MyGameAnalyticsMgr::getRankUrl);
    auto [setRankGet, setRankSet] = text(&MyGameAnalyticsMgr::setRankUrl);

    luahost::ClassBinder<MyGameAnalyticsMgr>(L, "MyGameAnalyticsMgr")
        .Doc("Event reports and the leaderboard of the game service, encrypted.")
        .Static("GetInstance", get)
        .Doc("The one analytics manager, made on first use.")
        .StaticField("instance", [] { return MyGameAnalyticsMgr::instance; })
        .Doc("The analytics manager, or nil before GetInstance.")
        .StaticField("AesKey", aesGet, aesSet)
        .Doc("The cipher key text shared with the game service (32 hex digits).")
        .StaticField("iv", ivGet, ivSet)
        .Doc("The cipher's initialisation-vector text (16 letters).")
        // The three addresses are instance fields; the class table offers them too, so a
        // script writing MyGameAnalyticsMgr.dotUrl changes the one that is used.
        .StaticField("dotUrl", dotGet, dotSet)
        .Doc("The event report address (the service base + \"/r?\").")
        .StaticField("getRankUrl", getRankGet, getRankSet)
        .Doc("The leaderboard read address (the service base + \"/gr?q=\").")
        .StaticField("setRankUrl", setRankGet, setRankSet)
        .Doc("The score post address (the service base + \"/ur?q=\").")
        .Field<&MyGameAnalyticsMgr::dotUrl>("dotUrl")
        .Doc("The event report address (the service base + \"/r?\").")
        .Field<&MyGameAnalyticsMgr::getRankUrl>("getRankUrl")
        .Doc("The leaderboard read address (the service base + \"/gr?q=\").")
        .Field<&MyGameAnalyticsMgr::setRankUrl>("setRankUrl")
        .Doc("The score post address (the service base + \"/ur?q=\").")
        .Method<&Dot>("Dot")
        .Doc(
            "Sends one event report of a type (above 0) with its parameters (a table or JSON "
            "text).")
        .Method<&SdkDot>("SdkDot")
        .Doc("Logs one event with name/value parameters to the analytics SDK.")
        .Method<&GetRank>("GetRank")
        .Doc("Reads the top entries of the leaderboard; f(responseText) gets the reply.")
        .Method<&SetRank>("SetRank")
        .Doc("Posts the player's score and level.")
        .Method<&Encrypt>("Encrypt")
        .Doc("AES-CBC of the text with the key and iv, as Base64.")
        .Method<&Decrypt>("Decrypt")
        .Doc("The text of Base64 AES-CBC cipher text, with the key and iv.")
        .Static<&MyGameAnalyticsMgr::UrlEncode>("UrlEncode")
        .Doc("The text with every byte escaped as %xx.")
        .Static<&EncodeBase64>("EncodeBase64")
        .Doc("Base64 of the text's bytes in the named encoding (\"utf-8\").")
        .Static<&DecodeBase64>("DecodeBase64")
        .Doc("Decodes Base64 text, then its bytes in the named encoding.");
}
