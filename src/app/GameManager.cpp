/*
 * Brings the game from launch to running Lua scripts, behind a loading screen. Init repairs the
 * content folder and calls CheckExtractResource, which keeps the installed content or unpacks the
 * packaged one; both paths meet in OnResourceInited, which initialises resources and then lets
 * OnInitialize run the game module. The version check and the content update are separate entries
 * that end in the same OnResourceInited when the start may go on. Long work runs as frame-based
 * tasks, while download results arrive from a worker thread through lists guarded by downloadLock.
 * Once scripts_failed_ is set, OnResourceInited returns at once, so the start stays stopped.
 */
#include "app/GameManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/VersionReply.h"
#include "base/AppConst.h"
#include "base/DefultObjectManager.h"
#include "content/ContentFiles.h"
#include "content/ContentInstaller.h"
#include "content/ContentManifest.h"
#include "content/ContentOrigin.h"
#include "content/ContentSwitch.h"
#include "content/ContentUpdate.h"
#include "content/ReaderContentSource.h"
#include "content/ScriptBundleNames.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/ui/Text.h"
#include "resources/ResourceManager.h"
#include "util/GameTools.h"
#include "util/Util.h"

namespace luagame {

namespace fs = std::filesystem;

namespace {

// Time one frame may spend unpacking: 8000 microseconds is 8 ms, after which OnExtractResource
// yields until the frame ends.
constexpr std::chrono::microseconds kExtractBudget{8000};

// Drops each backslash and keeps what follows it, so `a\/b` becomes `a/b`. Used on the update base
// address and on the address in a version reply.
std::string WithoutBackslashes(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\\'), text.end());
    return text;
}

// The prefix match is case-sensitive, so an address with an upper-case scheme is refused as well
// as one with another scheme.
bool IsWebAddress(const std::string& url) {
    return url.starts_with("http://") || url.starts_with("https://");
}

// The first result of a script call as a positive integer, or 0.
int PositiveVersion(const luahost::LuaValue& value) {
    // A conversion that throws counts as version 0, the same answer as for nil or a table, so a
    // bad script value reads as "no usable version" instead of stopping the start.
    try {
        int version = 0;
        if (value.IsNumber()) {
            version = Util::Int(value.AsNumber());
        } else if (value.IsString()) {
            version = Util::Int(value.AsString());
        }
        // Zero is reserved for "unknown", so negative results fold into it: 7 stays 7, -3 becomes
        // 0.
        return version > 0 ? version : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

// Waits for a web request and gives its response.
engine::Request<engine::HttpResponse> Fetch(engine::HttpClient& http, const std::string& url,
                                            const engine::TransferOptions& options) {
    // The callback holds a copy of the request and completes it, which wakes the task awaiting the
    // copy returned here; both copies must therefore refer to one shared result.
    engine::Request<engine::HttpResponse> request;
    http.Get(
        url,
        [request](engine::HttpResponse response) mutable { request.Complete(std::move(response)); },
        options);
    return request;
}

}  // namespace

std::string GameManager::DataPath() const {
    return Util::DataPath(services_.folders);
}

void GameManager::Init() {
    services_.engine.neverSleep = true;
    services_.engine.targetFrameRate = AppConst::GameFrameRate;
    DefultObjectManager* roots = DefultObjectManager::getInstance();
    engine::GameObject* loadingRoot = roots ? roots->LoadingRoot.Get() : nullptr;
    // Held as a Ref, and looked up again through GetLoading at each later use, because the loading
    // screen may be missing or go away before the start ends. Code that shows progress has to cope
    // with null.
    loadingComponent = loadingRoot ? loadingRoot->GetComponent<LoadingComponent>() : nullptr;
    if (LoadingComponent* loading = loadingComponent.Get()) {
        if (services_.headless) {
            // No screen: the progress text goes to the log as it changes.
            if (auto* text = Util::Get<engine::Text>(&loading->gameObject(), "TextProgress")) {
                text->onTextChanged = [](const std::string& shown) { engine::Log::Info(shown); };
            }
        }
        loading->PlayAnimation();
    }
    scene().MarkPersistent(gameObject());
    // Before the data path is looked at: put back what a crash between renames left.
    if (services_.readOnlyData) {
        // Nothing can be tidied there; what is installed is used as it is.
    } else if (auto status = content::RecoverContentDir(DataPath()); !status) {
        engine::Log::Error("content recovery failed: " + status.error());
    }
    // Must follow the recovery above, since the choice made here depends on which files exist in
    // the data path.
    CheckExtractResource();
}

// Has side effects: the first call that finds installed content starts the Lua host and runs the
// "Version" module. Missing files, an unset "UnPackCode" preference, a failed script call or an
// unusable result all give 0, which callers compare as older than a positive version.
int GameManager::GetLuaGameVersion() {
    const fs::path data = DataPath();
    std::error_code ec;
    if (!fs::is_directory(data, ec) || !fs::is_directory(data / "lua", ec) ||
        !fs::is_regular_file(data / content::kContentManifestName, ec) ||
        services_.prefs.GetInt("UnPackCode", 0) != 1) {
        return 0;
    }
    if (scripts_failed_) {
        return 0;
    }
    if (!IsInitLua) {
        // Set before the host starts, so neither a later call nor OnInitialize starts it a second
        // time, even when this attempt fails.
        IsInitLua = true;
        if (!StartLuaHost()) {
            return 0;
        }
    }
    std::vector<luahost::LuaValue> results;
    // The module has to run before its function can be called; the short circuit skips the call
    // when the module failed, and a call without results also ends in 0.
    if (!RunModule("Version") || !CallLua("Version.GetVersion", &results) || results.empty()) {
        return 0;
    }
    return PositiveVersion(results.front());
}

void GameManager::CheckExtractResource() {
    const fs::path data = DataPath();
    std::error_code ec;
    // Content counts as present only with the folder, its "lua" subfolder and the manifest
    // together. The error_code overloads make an unreadable path read as absent instead of
    // throwing.
    const bool present = fs::is_directory(data, ec) && fs::is_directory(data / "lua", ec) &&
                         fs::is_regular_file(data / content::kContentManifestName, ec);
    // With a read-only data path nothing can be unpacked, so the packaged manifest is not
    // compared: installed content is used as it is, and without it the start fails with a message.
    if (services_.readOnlyData) {
        if (present) {
            OnResourceInited();
        } else {
            ReportStartFailure("Cannot install the game's content: the data path " + data.string() +
                               " is read-only and holds no installed content.");
        }
        return;
    }
    if (!present) {
        StartTask(OnExtractResource());
        return;
    }
    const std::string packaged =
        Util::AppContentPath(services_.folders) + content::kContentManifestName;
    // A path with a scheme cannot be opened as a plain file, so a task reads it through
    // contentReader and reaches the same decision some frames later.
    if (engine::ContentReader::HasScheme(packaged)) {
        StartTask(OnCheckInstalledContent());  // inside the application archive
        return;
    }
    // A plain file is read at once, so the start keeps its frames.
    auto bytes = content::ReadFileBytes(packaged);
    if (!bytes) {
        // An unreadable packaged manifest does not stop the start; nullopt leaves the decision to
        // the installed content's version.
        ChooseInstalledOrPackaged(std::nullopt, bytes.error());
        return;
    }
    ChooseInstalledOrPackaged(std::string(bytes.value().begin(), bytes.value().end()), {});
}

engine::Task GameManager::OnCheckInstalledContent() {
    const std::string packaged =
        Util::AppContentPath(services_.folders) + content::kContentManifestName;
    engine::Request<engine::ContentReadResult> read;
    services_.contentReader.Read(packaged, [read](engine::ContentReadResult result) mutable {
        read.Complete(std::move(result));
    });
    // The task sleeps here until the reader's callback completes the request, then hands over
    // either the bytes or the error text, as the direct read in CheckExtractResource does.
    const engine::ContentReadResult result = co_await read;
    if (result.ok) {
        ChooseInstalledOrPackaged(std::string(result.bytes.begin(), result.bytes.end()), {});
    } else {
        ChooseInstalledOrPackaged(std::nullopt, result.error);
    }
}

void GameManager::ChooseInstalledOrPackaged(const std::optional<std::string>& packagedManifest,
                                            const std::string& readError) {
    const fs::path data = DataPath();
    if (!packagedManifest) {
        engine::Log::Warning("cannot read the packaged " +
                             std::string(content::kContentManifestName) + " (" + readError +
                             "): the installed content is kept if its version is current");
    }
    auto installed = content::ReadFileBytes(data / content::kContentManifestName);
    // An unreadable installed manifest is passed on as empty text, so the comparison still runs
    // and decides.
    const std::string installedManifest =
        installed ? std::string(installed.value().begin(), installed.value().end()) : "";
    std::error_code ec;
    const content::InstalledChoice choice = content::ChooseInstalledOrPackaged(
        installedManifest, packagedManifest, content::ReadContentOrigin(data),
        fs::exists(data / content::kContentSignatureName, ec));
    if (choice == content::InstalledChoice::InstallPackaged) {
        // A rebuilt game: its own content changed since it was installed.
        engine::Log::Info("the packaged content differs from the content installed in " +
                          data.string() + ": installing the packaged content");
        StartTask(OnExtractResource());
        return;
    }
    // Equal versions keep the installed content: with gameVersion 6, installed versions 6 and 7 go
    // on, while 5 or 0 leads to extraction. This check comes after the manifest choice because it
    // may start the Lua host from the installed scripts.
    if (GetLuaGameVersion() >= gameVersion) {
        OnResourceInited();
        return;
    }
    if (scripts_failed_) {
        return;  // the installed scripts raised: shown, and no extraction hides it
    }
    StartTask(OnExtractResource());
}

engine::Task GameManager::OnExtractResource() {
    // The preference is set before any file is written, so it does not prove that content exists;
    // GetLuaGameVersion checks the folders and the manifest as well.
    services_.prefs.SetInt("UnPackCode", 1);
    const std::string dataPath = DataPath();
    const std::string packaged = Util::AppContentPath(services_.folders);
    engine::Log::Info(packaged + content::kContentManifestName);
    engine::Log::Info(dataPath + content::kContentManifestName);

    // The new content is built beside the data path and swapped in whole, so a start after
    // a crash finds the old content or none, never a half-written set.
    content::ReaderContentSource source(services_.contentReader, packaged);
    // The progress callback goes through a Ref, so a call after the manager is destroyed does
    // nothing instead of using a dead pointer. The paths are captured by value for the same
    // reason.
    engine::Ref<GameManager> self(this);
    auto onProgress = [self, packaged, dataPath](const content::InstallProgress& progress) {
        GameManager* manager = self.Get();
        if (!manager) {
            return;
        }
        if (LoadingComponent* loading = manager->GetLoading()) {
            loading->SetProgress(content::UnpackingProgressText(progress.index, progress.total));
            loading->SetProgressImg(static_cast<double>(progress.index),
                                    static_cast<double>(progress.total));
        }
        manager->SendUpdateMessage(content::kUnpackingFileMessage + progress.path);
        engine::Log::Info(content::kUnpackingFileMessage + packaged + progress.path);
        engine::Log::Info("正在解包文件outfile:>" + dataPath + progress.path);
    };
    // Checked before the installer is created, so that a folder which must not be replaced is left
    // alone.
    if (auto usable = content::CheckReplaceable(dataPath); !usable) {
        // Not damaged content but a wrong folder: nothing is touched, and reinstalling
        // would not help.
        ReportStartFailure("Cannot install the game's content: " + usable.error() + ".");
        co_return;
    }
    content::InstallOptions options;
    // The script bundles needed at start are named as required, tying the installer's result to
    // their presence and not just to the copying of listed files.
    options.requiredFiles = content::StartScriptBundleFiles();
    options.readAhead = kExtractReadAhead;
    content::ContentInstaller installer(dataPath, source, onProgress, options);
    // Several files per frame within the budget, then the frame ends, so the screen stays
    // live and the order of files and progress calls is kept. With fixed frames a frame
    // takes every file whose read is in (at most the read-ahead), whatever the machine's
    // load, so a replay sees the same frames.
    const std::chrono::microseconds budget =
        services_.fixedFrames ? std::chrono::hours(1) : kExtractBudget;
    // Each round does one budgeted step and then gives the frame back. The loop ends on success
    // and on failure alike, so the state must be checked before going on.
    while (installer.Step(budget) == content::ContentInstaller::State::Running) {
        co_await engine::EndOfFrame{};
    }
    // The fault decides the advice: a problem with the data path names that folder, while any
    // other fault is reported as damaged content with a request to reinstall.
    if (installer.state() == content::ContentInstaller::State::Failed) {
        // The previous content (if any) is untouched.
        if (installer.fault() == content::ContentInstaller::Fault::DataPath) {
            // The game's files are fine; reinstalling it would not help.
            ReportStartFailure("Cannot install the game's content into " + dataPath + ": " +
                               installer.error() + ".");
        } else {
            ReportDamagedContent(installer.error());
        }
        co_return;
    }
    SendUpdateMessage(content::kUnpackCompleteMessage);
    co_await engine::WaitSeconds{0.1f};
    OnResourceInited();
}

// Builds the query in a fixed order; version 6 on Android gives
// `game_id=1002&version_code=6&platform=2` followed by key, cid and time. Every platform kind
// other than Android is sent as 1. VersionUrl must already end where the first parameter can
// follow.
std::string GameManager::VersionCheckAddress(int version, bool masked) const {
    const std::string hidden = "****";
    const std::string key =
        masked ? hidden : services_.settings.GetString("service.version_key", "");
    const std::string cid = masked ? hidden : services_.settings.GetString("service.client_id", "");
    const int platform = services_.folders.kind == PlatformKind::Android ? 2 : 1;
    return AppConst::VersionUrl + "game_id=" + std::to_string(kGameId) +
           "&version_code=" + std::to_string(version) + "&platform=" + std::to_string(platform) +
           "&key=" + key + "&cid=" + cid + "&time=" + kVersionTime;
}

// Starts the check together with a 10-second fallback, so a slow or missing reply cannot hold the
// start for ever. IsExcUnpacking marks that one of the paths has already gone on, and the fallback
// then does nothing.
void GameManager::ExcCheckVersion() {
    CheckVersion();
    engine::Ref<GameManager> self(this);
    // The Ref is a parameter and not a capture: parameters are copied into the coroutine's frame,
    // whereas captures would die with the temporary lambda while the task is still waiting.
    StartTask([](engine::Ref<GameManager> self) -> engine::Task {
        co_await engine::WaitSeconds{kVersionFallbackSeconds};
        GameManager* manager = self.Get();
        if (manager && !manager->IsExcUnpacking) {
            manager->IsExcUnpacking = true;
            manager->OnResourceInited();
        }
    }(self));
}

void GameManager::CheckVersion() {
    if (LoadingComponent* loading = GetLoading()) {
        loading->SetProgress("Check Version...");
    }
    int version = GetLuaGameVersion();
    // Without a usable script version the built-in gameVersion is sent, so the service does not
    // receive 0.
    if (version == 0) {
        version = gameVersion;
    }
    // The log gets the masked address, with the key and client id as `****`; only the request
    // below carries the real values.
    engine::Log::Info("CheckVersion--->>>" + VersionCheckAddress(version, true));
    engine::Ref<GameManager> self(this);
    services_.http.Get(VersionCheckAddress(version, false), [self](engine::HttpResponse response) {
        if (GameManager* manager = self.Get()) {
            manager->HandleVersionReply(response);
        }
    });
}

// Turns the reply into one of three outcomes: go on, open an update address, or neither. Transport
// errors, unreadable replies and refusals all go on, so an unavailable service does not block
// play.
void GameManager::HandleVersionReply(const engine::HttpResponse& response) {
    auto goOn = [this] {
        IsExcUnpacking = true;
        OnResourceInited();
    };
    // Both conditions are needed: a status of 0 with a body still goes to the parser.
    if (response.status == 0 && response.body.empty()) {
        engine::Log::Warning("CheckVersion: no response: " + response.error);
        goOn();
        return;
    }
    const VersionReply reply = ParseVersionReply(response.body);
    if (!reply.isObject) {
        engine::Log::Error(
            "CheckVersion: the reply is not a JSON object (" +
            (response.error.empty() ? "HTTP " + std::to_string(response.status) : response.error) +
            ")");
        goOn();
        return;
    }
    if (reply.message) {
        engine::Log::Info("CheckVersion: " + *reply.message);
    }
    // This is the status inside the JSON body, not the HTTP status; an HTTP 200 whose body says
    // otherwise still ends here and goes on.
    if (reply.status != 200) {
        goOn();
        return;
    }
    // Nothing is started here. When the check came from ExcCheckVersion, its fallback still goes
    // on after the 10 seconds.
    if (!reply.updateType) {
        return;
    }
    if (*reply.updateType == 9000 || *reply.updateType == 9002) {
        goOn();
    } else if (*reply.updateType == 9001 && reply.updateUrl) {
        // The backslashes must go before the scheme test, because an address with escaped slashes
        // would not match the expected prefix.
        const std::string address = WithoutBackslashes(*reply.updateUrl);
        // Only web addresses, and never through a shell.
        if (IsWebAddress(address) && services_.openUrl) {
            services_.openUrl(address);
        } else if (!IsWebAddress(address)) {
            engine::Log::Warning("CheckVersion: update_url is not an http(s) address");
        }
    }
}

std::string GameManager::UpdateStamp(const std::tm& t) {
    // Converts to a 12-hour clock without a zero hour: 0 and 12 both give 12, and 13 gives 1.
    const int hour12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", t.tm_year + 1900, t.tm_min,
                  t.tm_mday, hour12, t.tm_min, t.tm_sec);
    return stamp;
}

// Downloads a signed content set beside the installed one and switches to it only when every file
// has been accepted. Failures after the update has begun abandon the staged set and send a
// message; they do not call OnResourceInited, so going on is left to whoever handles that message.
engine::Task GameManager::OnUpdateResource() {
    if (!AppConst::UpdateMode || services_.readOnlyData) {
        OnResourceInited();
        co_return;
    }
    const std::string publicKey = services_.settings.GetString("content.public_key", "");
    // Without a public key no list can be verified, so the update is skipped before any request
    // and the start goes on with the installed content.
    if (publicKey.empty()) {
        engine::Log::Warning("content update refused: no content-signing public key is configured");
        OnResourceInited();
        co_return;
    }
    const std::string base = WithoutBackslashes(AppConst::WebUrl);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // One stamp serves the whole run, so the list, its signature and all files are requested with
    // the same `?v=` value.
    const std::string stamp = UpdateStamp(local);
    const std::string listUrl = base + content::kContentManifestName + "?v=" + stamp;
    engine::Log::Warning("LoadUpdate---->>>" + listUrl);
    engine::HttpResponse list = co_await Fetch(services_.http, listUrl, services_.contentTransfers);
    if (!list.ok) {
        engine::Log::Error("LoadUpdate failed: " + list.error);
        OnUpdateFailed("");
        co_return;
    }
    engine::HttpResponse sig =
        co_await Fetch(services_.http, base + content::kContentSignatureName + "?v=" + stamp,
                       services_.contentTransfers);
    // A signature that could not be fetched is passed as nullopt, not as empty bytes, so Begin can
    // tell "none" from "present" when it decides.
    std::optional<std::vector<uint8_t>> signature;
    if (sig.ok) {
        signature = std::vector<uint8_t>(sig.body.begin(), sig.body.end());
    }
    const fs::path dataPath = DataPath();
    auto begun = content::StagedContentUpdate::Begin(
        dataPath, std::vector<uint8_t>(list.body.begin(), list.body.end()), std::move(signature),
        publicKey, content::StartScriptBundleFiles());
    if (!begun) {
        OnUpdateFailed(content::kContentManifestName);
        co_return;
    }
    content::StagedContentUpdate& update = begun.value();
    // Files are fetched one at a time: each must be downloaded and accepted before the next
    // starts, and the first failure ends the run.
    for (const content::ContentManifestEntry& entry : update.Downloads()) {
        const std::optional<fs::path> target = update.DownloadTarget(entry.path);
        // A manifest path without a staging target ends the update before anything is requested
        // for it.
        if (!target) {
            update.Abandon();
            OnUpdateFailed(entry.path);
            co_return;
        }
        const std::string local = target->string();
        const std::string address = base + entry.path + "?v=" + stamp;
        engine::Log::Info(address);
        SendUpdateMessage("downloading>>" + address);
        // Must come before BeginDownload. An old record would end the wait at once, and clearing
        // after the start could erase the new result and leave the wait without an end.
        ForgetDownload(local);
        BeginDownload(address, local);
        // A named awaiter: GCC 12 destroys a temporary one holding a capturing lambda twice
        // when the loop goes round.
        engine::WaitUntil downloaded{
            [this, local] { return IsDownOK(local) || DownloadFailed(local); }};
        co_await downloaded;
        // Failure is tested again because the wait ends on either outcome. A finished transfer is
        // still not trusted until AcceptDownload has taken the file.
        if (DownloadFailed(local)) {
            update.Abandon();
            OnUpdateFailed(entry.path);
            co_return;
        }
        if (auto accepted = update.AcceptDownload(entry.path); !accepted) {
            engine::Log::Error("update: " + accepted.error());
            update.Abandon();
            OnUpdateFailed(entry.path);
            co_return;
        }
    }
    // The new set, its manifest last, replaces the old one in one switch.
    if (auto applied = update.Apply(); !applied) {
        engine::Log::Error("update: " + applied.error());
        update.Abandon();
        OnUpdateFailed(content::kContentManifestName);
        co_return;
    }
    co_await engine::EndOfFrame{};
    SendUpdateMessage("更新完成!!");
    OnResourceInited();
}

// Queues one download and returns at once; the outcome shows up later through IsDownOK or
// DownloadFailed under the same `file` string.
void GameManager::BeginDownload(const std::string& url, const std::string& file) {
    luahost::ThreadManager* threads = ThreadManager();
    if (!threads) {
        engine::Log::Error("BeginDownload: no ThreadManager");
        std::lock_guard lock(downloadLock);
        // Recorded as a failure so that a task waiting for this file ends instead of waiting for a
        // worker that does not exist.
        failedDownloads_.push_back(file);
        return;
    }
    // The callback runs on the worker thread; it touches only the guarded lists, and the
    // thread manager is stopped before this manager goes.
    threads->AddEvent({luahost::ThreadManager::kUpdateDownload, {url, file}},
                      [this](const luahost::NotiData& data) { OnThreadCompleted(data); });
}

// Runs on the worker thread, so it must not touch the scene, the loading screen or the scripts.
// Results are stored by evParam, which has to equal the file path that BeginDownload was given,
// because the lookups compare whole strings.
void GameManager::OnThreadCompleted(const luahost::NotiData& data) {
    if (data.evName != luahost::ThreadManager::kUpdateDownload) {
        return;
    }
    std::lock_guard lock(downloadLock);
    if (data.ok) {
        downloadFiles.push_back(data.evParam);
    } else {
        engine::Log::Error("download failed: " + data.evParam + ": " + data.error);
        failedDownloads_.push_back(data.evParam);
    }
}

// False means "not finished" as well as "failed", so a waiter must also ask DownloadFailed or it
// could wait for ever.
bool GameManager::IsDownOK(const std::string& file) {
    std::lock_guard lock(downloadLock);
    return std::find(downloadFiles.begin(), downloadFiles.end(), file) != downloadFiles.end();
}

// Clears both lists under one lock, so no reader sees the file removed from one but still recorded
// in the other.
void GameManager::ForgetDownload(const std::string& file) {
    std::lock_guard lock(downloadLock);
    std::erase(downloadFiles, file);
    std::erase(failedDownloads_, file);
}

bool GameManager::DownloadFailed(const std::string& file) {
    std::lock_guard lock(downloadLock);
    return std::find(failedDownloads_.begin(), failedDownloads_.end(), file) !=
           failedDownloads_.end();
}

// Only sends the message; stopping the task and abandoning the staged files stay with the caller.
// An empty name is used when the list itself could not be fetched.
void GameManager::OnUpdateFailed(const std::string& file) {
    SendUpdateMessage(content::kUpdateFailedMessage + file);
}

void GameManager::SendUpdateMessage(const std::string& text) {
    if (services_.headless) {
        engine::Log::Info("UpdateMessage: " + text);
    }
    Registry().SendNotification("UpdateMessage", text);
}

void GameManager::ReportDamagedContent(const std::string& detail) {
    ReportStartFailure("The game's content is damaged (" + detail +
                       "). Please reinstall the game.");
}

void GameManager::ReportStartFailure(const std::string& text) {
    engine::Log::Error(text);
    // The log and the callback work without a loading screen, so a failure is still reported when
    // none exists. ShowLoading comes before the text so that the message is on view.
    if (LoadingComponent* loading = GetLoading()) {
        loading->StopAnimation();
        loading->ShowLoading();
        loading->SetProgress(text);
    }
    if (services_.onStartFailed) {
        services_.onStartFailed(text);
    }
}

void GameManager::ReportScriptFailure(const std::string& report) {
    // The error and its traceback are in the log already, as the call logged them.
    scripts_failed_ = true;
    // The screen gets a short fixed sentence, while the full report goes to the application
    // through onStartFailed.
    if (LoadingComponent* loading = GetLoading()) {
        loading->StopAnimation();
        loading->SetProgress("The game's scripts stopped at an error.");
    }
    if (services_.onStartFailed) {
        services_.onStartFailed(report);
    }
}

void GameManager::OnResourceInited() {
    if (scripts_failed_) {
        return;
    }
    // Comes before initialisation so that a task still waiting, such as the version fallback, does
    // not start it a second time. The calling task may be among those stopped, so callers put no
    // work after this method.
    StopAllTasks();
    ResourceManager* resources = ResManager();
    if (!resources) {
        engine::Log::Error("OnResourceInited: no ResourceManager");
        return;
    }
    engine::Ref<GameManager> self(this);
    // Both callbacks may arrive later, so they hold a Ref and do nothing once the manager is gone.
    // Success leads to OnInitialize; an error is treated as damaged content.
    resources->Initialize(
        std::string(AppConst::AssetDir),
        [self] {
            if (GameManager* manager = self.Get()) {
                engine::Log::Info("Initialize OK!!!");
                manager->OnInitialize();
            }
        },
        [self](const std::string& error) {
            if (GameManager* manager = self.Get()) {
                manager->ReportDamagedContent(error);
            }
        });
}

// Sets the flag first, so a pending version fallback sees that the start has gone on and leaves it
// alone.
void GameManager::ExcOnResourceInited() {
    IsExcUnpacking = true;
    OnResourceInited();
}

void GameManager::OnInitialize() {
    services_.prefs.SetInt("UnPackCode", 1);
    if (LoadingComponent* loading = GetLoading()) {
        loading->StopAnimation();
    }
    if (scripts_failed_) {
        return;
    }
    // The host may already be running, because reading the installed version starts it; in that
    // case the same Lua state is used for the game scripts.
    if (!IsInitLua) {
        IsInitLua = true;
        if (!StartLuaHost()) {
            return;
        }
    }
    // The order matters: the module runs first, and Game.OnInitOK is called only if it succeeded.
    // On failure `initialize` stays unset and the application is not told that the scripts
    // started.
    if (!RunModule("Logic/Game") || !CallLua("Game.OnInitOK")) {
        return;
    }
    initialize = true;
    if (services_.onScriptsStarted) {
        services_.onScriptsStarted();
    }
}

int32_t GameManager::ConvertDateTimeInt(const std::tm& localTime) {
    return GameTools::ConvertDateTimeInt(localTime);
}

// Takes things down in order: the download worker first, since its callback holds a plain pointer
// to this manager, then the network manager, and the Lua host last. Managers that are not
// registered are skipped.
void GameManager::OnDestroy() {
    // Shut-down looks managers up without creating a registry on a scene that is ending.
    if (auto* registry = gameObject().GetComponent<luahost::ManagerRegistry>()) {
        // No download callback may run once this manager is gone.
        if (auto* threads = registry->GetManager<luahost::ThreadManager>("ThreadManager")) {
            threads->Shutdown();
        }
        if (registry->HasManager("NetworkManager")) {
            registry->RemoveManager("NetworkManager");
        }
    }
    CloseLuaHost();
    engine::Log::Info("~GameManager was destroyed");
}

}  // namespace luagame
