/*
 * Feeds typed lines to the game's Lua state from a callback the application runs between frames.
 * Lines go from the input into a queue on every call, and leave it once the state is open and the
 * game is initialized. One pass then runs the whole queue in order.
 */
#include "platform/desktop/DevConsole.h"

#include <unistd.h>

#include <cstdio>

#include "app/GameManager.h"
#include "engine/log/Log.h"

namespace desktop {

DevConsole::DevConsole(luagame::Application& app, int fd)
    : app_(app), input_(fd), interactive_(::isatty(fd) == 1) {
    app_.AddBetweenFrames([this] { BetweenFrames(); });
    engine::Log::Info(
        "--console: Lua lines from standard input run in the game once its scripts have "
        "started (=EXPR prints EXPR)");
    Prompt();
}

void DevConsole::Prompt() const {
    if (interactive_) {
        std::fputs(repl_.pending() ? ">> " : "> ", stdout);
        std::fflush(stdout);
    }
}

void DevConsole::BetweenFrames() {
    if (done_) {
        return;
    }
    for (std::string& line : input_.Read()) {
        waiting_.push_back(std::move(line));
    }
    luahost::LuaManager* lua = app_.luaManager();
    lua_State* L = lua && lua->state().IsOpen() ? lua->state().Raw() : nullptr;
    if (L && luagame::GameManager::initialize) {
        if (app_.restarts() != game_) {
            // A new game: what was half typed was meant for the old one.
            repl_.Reset();
            game_ = app_.restarts();
        }
        // Popped after it has run; a line that completes no chunk stays pending in repl_, and the
        // prompt becomes ">> ".
        while (!waiting_.empty()) {
            const luahost::LuaRepl::Reply reply = repl_.Line(L, waiting_.front());
            waiting_.pop_front();
            if (reply.HasText()) {
                std::FILE* out = reply.error ? stderr : stdout;
                std::fprintf(out, "%s\n", reply.text.c_str());
                std::fflush(out);
            }
            Prompt();
        }
    }
    // Piped input can end before the scripts start, so the queue must be empty too.
    if (input_.ended() && waiting_.empty()) {
        done_ = true;
        engine::Log::Info("--console: end of input; the game runs on");
    }
}

}  // namespace desktop
