#pragma once
// The start-up manager, created last by the registry: screen and frame-rate settings, the
// loading screen, the content decision (extract the packaged content, or go on), the
// version check and the content update, then resource initialisation and the start of
// the Lua game scripts. Registered as "GameManager".

#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/AppServices.h"
#include "app/LoadingComponent.h"
#include "base/Manager.h"
#include "engine/core/Ref.h"
#include "engine/net/HttpClient.h"
#include "engine/task/Task.h"
#include "luahost/LuaValue.h"
#include "luahost/ProtectedCall.h"
#include "luahost/managers/ThreadManager.h"

namespace luagame {

class LuaSourceLoader;

class GameManager : public Manager {
public:
    static constexpr int kGameId = 1002;
    static constexpr const char* kVersionTime = "1564402917";
    static constexpr float kVersionFallbackSeconds = 10.0f;
    // Reads started ahead while extracting; reads complete a frame later, so this is how
    // many files one frame can write.
    static constexpr size_t kExtractReadAhead = 64;

    explicit GameManager(AppServices& services);
    ~GameManager() override;
    const char* TypeName() const override { return "GameManager"; }

    // Set once the Lua game scripts have been started.
    static inline bool initialize = false;

    std::vector<std::string> downloadFiles;  // guarded by downloadLock
    std::mutex downloadLock;
    engine::Ref<LoadingComponent> loadingComponent;
    int gameVersion = 6;
    std::string gameVersionName = "1.0.1";
    bool IsExcUnpacking = false;
    bool IsInitLua = false;

    void Awake() override { Init(); }
    void OnDestroy() override;

    void Init();
    LoadingComponent* GetLoading() const { return loadingComponent.Get(); }
    int GetGameVersion() const { return gameVersion; }
    const std::string& GetGameVersionName() const { return gameVersionName; }

    // The version of the content in the data path (from its scripts), or 0.
    int GetLuaGameVersion();
    bool CheckIsUnpacking() { return GetLuaGameVersion() < gameVersion; }
    void CheckExtractResource();
    // Over installed content: installs the packaged content when it differs from content
    // the package installed; otherwise keeps the installed content if its version is at
    // least gameVersion (so a newer update stays), else extracts. The packaged files.txt
    // is read at once when it is a plain file, by this task when it is inside the
    // application archive.
    engine::Task OnCheckInstalledContent();
    engine::Task OnExtractResource();

    void ExcCheckVersion();
    void CheckVersion();
    engine::Task OnUpdateResource();
    void BeginDownload(const std::string& url, const std::string& file);
    bool IsDownOK(const std::string& file);
    // Called on the thread manager's worker thread.
    void OnThreadCompleted(const luahost::NotiData& data);
    void OnUpdateFailed(const std::string& file);
    // Where the scripts' own downloads go (BeginDownload from Lua): inside the data path,
    // apart from the content.
    std::string ScriptDownloadFolder() const { return DataPath() + "downloads/"; }

    // The content cannot be used: the loading screen says so and what to do, the log
    // names the cause, and the application hears that the start failed.
    void ReportDamagedContent(const std::string& detail);
    // Logs `text`, shows it on the loading screen and tells the application.
    void ReportStartFailure(const std::string& text);
    // A start-up call into the scripts failed (`report`: the logged error and traceback):
    // the start stops there, and the application hears it (the error screen).
    void ReportScriptFailure(const std::string& report);
    // The scripts failed at start-up; nothing more of the start runs.
    bool scriptsFailed() const { return scripts_failed_; }

    void OnResourceInited();
    void ExcOnResourceInited();
    void OnInitialize();

    // Whole seconds since 1970-01-01 00:00 UTC for a local time, truncated to 32 bits.
    static int32_t ConvertDateTimeInt(const std::tm& localTime);

    // Sends "UpdateMessage" through the registry (and logs it in a headless run).
    void SendUpdateMessage(const std::string& text);
    // The version-check address; `masked` hides the service key and client id, for the log.
    std::string VersionCheckAddress(int version, bool masked) const;
    // The update's cache stamp: year, minute, day, 12-hour hour, minute, second.
    static std::string UpdateStamp(const std::tm& localTime);

    // How many times the Lua host was started (at most once); for tests.
    int luaStarts() const { return lua_starts_; }

private:
    void HandleVersionReply(const engine::HttpResponse& response);
    // The choice of OnCheckInstalledContent, given the packaged files.txt (or why it could
    // not be read).
    void ChooseInstalledOrPackaged(const std::optional<std::string>& packagedManifest,
                                   const std::string& readError);
    // The registry's Lua state manager; null when it was never registered.
    luahost::LuaManager* LuaManager() const;
    // Each false when the scripts failed (reported: see ReportScriptFailure). A missing
    // function is only logged: the scripts rely on none but those they define.
    bool StartLuaHost();
    bool RunModule(const std::string& name);
    bool CallLua(const std::string& dottedName, std::vector<luahost::LuaValue>* results = nullptr);
    // The outcome of a start-up call into the scripts: false (reported) on an error.
    bool Succeeded(luahost::CallStatus status);
    void CloseLuaHost();
    std::string DataPath() const;
    bool DownloadFailed(const std::string& file);
    // A staging path is the same in every update run, so what an earlier, abandoned run
    // recorded for it must not count for this run's download.
    void ForgetDownload(const std::string& file);

    AppServices& services_;
    std::vector<std::string> failedDownloads_;  // guarded by downloadLock
    int lua_starts_ = 0;
    bool scripts_failed_ = false;
    struct LuaHost;
    std::unique_ptr<LuaHost> lua_;
};

}  // namespace luagame
