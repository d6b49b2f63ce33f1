#pragma once
// The read-eval-print step of a Lua console: one line at a time, run in a state the host
// owns. A line is tried as an expression first (its values are printed), then as
// statements; "=EXPR" prints EXPR. A line that leaves the chunk unfinished ("for i = 1, 3
// do") waits for the lines that finish it. Errors come back with their traceback; none
// reaches the caller.

#include <string>

struct lua_State;

namespace luahost {

class LuaRepl {
public:
    struct Reply {
        std::string text;  // the results, tab-separated; or the error with its traceback
        bool error = false;
        bool incomplete = false;  // the chunk goes on in the next line; nothing ran
        bool HasText() const { return !text.empty(); }
    };

    Reply Line(lua_State* L, const std::string& line);
    // Drops an unfinished chunk (the state it was meant for is gone).
    void Reset() { pending_.clear(); }
    bool pending() const { return !pending_.empty(); }

private:
    std::string pending_;
};

}  // namespace luahost
