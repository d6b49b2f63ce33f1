/*
 * Turns one script argument into an ordered JSON document. A string is parsed as JSON text, while
 * a table is walked recursively by the converter, which calls itself for each value it finds.
 * Failures are thrown as errors carrying the index of the outer argument, however deep the bad
 * value sits.
 */
#include "luahost/binding/JsonStack.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "luahost/binding/Errors.h"

namespace luahost {
namespace {

using ordered_json = nlohmann::ordered_json;

// Tables at depths 0 to 63 are accepted, and one at depth 64 is refused. Visited tables are not
// tracked, so this limit is also what ends a cycle.
constexpr int kMaxDepth = 64;

class Converter {
public:
    Converter(lua_State* L, int arg) : L_(L), arg_(arg) {}

    ordered_json Value(int index, int depth) {
        switch (lua_type(L_, index)) {
            case LUA_TBOOLEAN:
                return lua_toboolean(L_, index) != 0;
            case LUA_TNUMBER:
                return Number(lua_tonumber(L_, index));
            case LUA_TSTRING: {
                size_t len = 0;
                const char* s = lua_tolstring(L_, index, &len);
                // Built with the explicit length, so embedded zero bytes survive. A string inside
                // a table stays a string, even if it holds JSON text.
                return std::string(s, len);
            }
            case LUA_TTABLE:
                return Table(index, depth);
            default:
                throw ArgError(arg_, std::string("cannot put a ") +
                                         lua_typename(L_, lua_type(L_, index)) + " into JSON");
        }
    }

private:
    ordered_json Number(lua_Number n) {
        if (!std::isfinite(n)) {
            throw ArgError(arg_, "cannot put inf or nan into JSON");
        }
        // Whole numbers go out without a fraction, as the service expects integers.
        if (std::floor(n) == n && std::fabs(n) < 9.2e18) {
            // The 9.2e18 bound lies just under 2^63, which keeps this cast in range; a larger
            // whole number such as 1e19 goes out as a double.
            return static_cast<int64_t>(n);
        }
        return n;
    }

    ordered_json Table(int index, int depth) {
        if (depth >= kMaxDepth) {
            throw ArgError(arg_, "table nested too deeply for JSON (a cycle?)");
        }
        // Each level holds a key, a value and a copy of the key on the stack: make room,
        // since only a few free slots are guaranteed.
        if (!lua_checkstack(L_, 3)) {
            throw ArgError(arg_, "table nested too deeply for JSON");
        }
        // The pushes below would shift a relative index: the -1 passed for a nested table must
        // become absolute before the first key is pushed.
        index = index < 0 ? lua_gettop(L_) + index + 1 : index;
        struct Entry {
            double number = 0;  // the key, when it is a number
            std::string text;   // the key as text
            ordered_json value;
        };
        std::vector<Entry> entries;
        bool array = true;
        lua_pushnil(L_);
        while (lua_next(L_, index) != 0) {
            Entry entry;
            int keyType = lua_type(L_, -2);
            if (keyType == LUA_TNUMBER) {
                entry.number = lua_tonumber(L_, -2);
                array = array && entry.number >= 1 && std::floor(entry.number) == entry.number;
            } else if (keyType == LUA_TSTRING) {
                array = false;
            } else {
                throw ArgError(arg_, std::string("JSON object keys must be strings, not ") +
                                         lua_typename(L_, keyType));
            }
            lua_pushvalue(L_, -2);  // tostring on a copy, so lua_next keeps its key
            size_t len = 0;
            const char* text = lua_tolstring(L_, -1, &len);
            entry.text.assign(text, len);
            lua_pop(L_, 1);
            // With the key's copy popped, -1 is the value again.
            entry.value = Value(-1, depth + 1);
            entries.push_back(std::move(entry));
            lua_pop(L_, 1);
        }
        // An empty table could be either kind; it becomes {} rather than [].
        if (entries.empty()) {
            return ordered_json::object();
        }
        // Table keys are unique, so whole keys from 1 up have no hole exactly when the largest
        // equals the count. Keys 1, 2, 4 give 4 against 3 and become an object.
        if (array) {
            std::sort(entries.begin(), entries.end(),
                      [](const Entry& a, const Entry& b) { return a.number < b.number; });
            // Keys 1..n without holes; anything else is written as an object.
            array = entries.back().number == static_cast<double>(entries.size());
        }
        ordered_json out = array ? ordered_json::array() : ordered_json::object();
        if (array) {
            for (Entry& entry : entries) {
                out.push_back(std::move(entry.value));
            }
            return out;
        }
        // Traversal order is unspecified, and the object keeps insertion order, hence the sort. It
        // compares text, so "10" comes before "2".
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.text < b.text; });
        for (Entry& entry : entries) {
            out[entry.text] = std::move(entry.value);
        }
        return out;
    }

    lua_State* L_;
    int arg_;
};

}  // namespace

ordered_json JsonFromLua(lua_State* L, int index) {
    int type = lua_type(L, index);
    if (type == LUA_TSTRING) {
        size_t len = 0;
        const char* text = lua_tolstring(L, index, &len);
        // With exceptions turned off, bad text yields a discarded value, which is tested next.
        ordered_json parsed = ordered_json::parse(text, text + len, nullptr, false);
        if (parsed.is_discarded()) {
            throw ArgError(index, "malformed JSON text");
        }
        return parsed;
    }
    if (type != LUA_TTABLE) {
        luahost::ThrowTypeError(L, index, "table or JSON text");
    }
    return Converter(L, index).Value(index, 0);
}

}  // namespace luahost
