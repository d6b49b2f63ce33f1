#pragma once
// --console: Lua lines from standard input run in the game's Lua state between frames,
// on the main thread. Results go to standard output, errors (with their traceback) to
// standard error; lines typed before the game's scripts have started wait for them. The
// end of the input ends the console, not the game.

#include <deque>
#include <string>

#include "app/Application.h"
#include "luahost/LuaRepl.h"
#include "platform/desktop/StdinLines.h"

namespace desktop {

class DevConsole {
public:
    // Reads `fd`; `app` must outlive the console's use in its frames.
    explicit DevConsole(luagame::Application& app, int fd = 0);

private:
    void BetweenFrames();
    void Prompt() const;

    luagame::Application& app_;
    StdinLines input_;
    luahost::LuaRepl repl_;
    std::deque<std::string> waiting_;
    int game_ = -1;  // the game (its restart count) an unfinished chunk was typed for
    bool interactive_ = false;
    bool done_ = false;
};

}  // namespace desktop
