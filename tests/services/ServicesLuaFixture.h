#pragma once
// The player services wired as the game wires them (engine frame loop, the engine's HTTP
// client polled each frame, stored preferences in a file, the desktop ad stand-in) with a
// Lua state that has their bindings, against a local game service.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/ServiceSettings.h"
#include "base/Settings.h"
#include "support/TempDir.h"
#include "engine/core/Math.h"
#include "engine/loop/Engine.h"
#include "engine/net/HttpClient.h"
#include "engine/prefs/Prefs.h"
#include "luahost/LuaState.h"
#include "luahost/binding/ClassBinder.h"
#include "services/LocalGameService.h"
#include "services/PlayerServices.h"

namespace servicetest {

inline const std::string kKey = "6b1f0c2a9d8e7f3a5b4c6d2e1f0a9b8c";
inline const std::string kIv = "qwertyuiopasdfgh";
inline const std::string kUnit = "0123456789abcdef0123456789abcdef";

inline std::string SettingsText(const std::string& host) {
    return R"({
      "service": {"host": ")" +
           host + R"("},
      "analytics": {"aes_key": ")" +
           kKey + R"(", "iv": ")" + kIv + R"(", "events_file": "events.jsonl"},
      "ads": {
        "ad_unit_id": ")" +
           kUnit + R"(", "rewarded_ad_units": [")" + kUnit + R"("],
        "keywords": "fox,monkey,bird", "latitude": 37.7833, "longitude": 122.4167,
        "customer_id": "customer1010",
        "desktop": {"load_delay_seconds": 0.5, "video_seconds": 2.0, "fill": true,
                    "fail_to_load": false, "fail_to_play": false, "close_early_after": -1}
      }
    })";
}

class ServicesLua : public ::testing::Test {
protected:
    ServicesLua() { Open(); }

    void Open() {
        prefs = std::make_unique<engine::Prefs>(dir.File("prefs.sqlite"));
        services::ServiceParts parts;
        parts.settings = luagame::ServiceSettingsFrom(settings);
        parts.engine = &engine;
        parts.http = &http;
        parts.prefs = prefs.get();
        parts.persistentFolder = dir.Path();
        parts.getVersion = [] { return 6; };
        services = std::make_unique<services::PlayerServices>(parts);
        lua.Start();
        services->BindLua(lua.Raw());
        // Scripts pass points as Vector3; the engine's own binding is not needed here.
        luahost::ClassBinder<engine::Vector3>(lua.Raw(), "Vector3")
            .Constructor<float, float, float>()
            .Field<&engine::Vector3::x>("x")
            .Field<&engine::Vector3::y>("y");
    }

    // Runs Lua code that must not raise.
    void Run(const std::string& code) {
        ASSERT_EQ(lua.DoString(code, "=test"), luahost::CallStatus::Ok) << code;
    }
    luahost::LuaValue Global(const std::string& expression) {
        EXPECT_EQ(lua.DoString("__result = " + expression, "=test"), luahost::CallStatus::Ok);
        lua_getglobal(lua.Raw(), "__result");
        luahost::LuaValue value = luahost::LuaValue::FromStack(lua.Raw(), -1);
        lua_pop(lua.Raw(), 1);
        return value;
    }

    // Runs frames (real time passes between them, for the HTTP replies) until `done`
    // answers true; false when that takes more than a few seconds.
    bool FramesUntil(const std::function<bool()>& done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) {
                return false;
            }
            engine.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Simulated seconds of frames (no waiting).
    void Frames(float seconds) {
        int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) {
            engine.Frame();
        }
    }

    testsupport::TempDir dir;
    LocalService service;
    engine::Engine engine;
    engine::HttpClient http;
    luagame::Settings settings = luagame::Settings::Parse(SettingsText(service.BaseUrl()), "test");
    engine::Engine::HookId pollHook =
        engine.AddHook(engine::FramePhase::Events, [this] { http.Poll(); });
    std::unique_ptr<engine::Prefs> prefs;
    // Closed after the services, so the script references they hold are released first.
    luahost::LuaState lua;
    std::unique_ptr<services::PlayerServices> services;
};

}  // namespace servicetest
