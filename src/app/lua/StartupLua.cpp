/*
 * Binds the start-up classes to Lua: the loading screen, the scene's root holder and the game
 * manager, together with the registry, the host managers and the resource manager, whose binders
 * live elsewhere. BindStartupClasses() is the entry point and runs the binders in turn. Where a
 * C++ member does not suit a script, a small free function goes in front of it to check arguments,
 * start a task or take a lock, and is bound under the member's name. Argument errors count the
 * object itself as argument 1.
 */
#include "app/lua/StartupLua.h"

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "luahost/binding/ClassBinder.h"
#include "luahost/binding/DateTimeStack.h"
#include "luahost/managers/lua/ManagersLua.h"
#include "luahost/registry/ManagerRegistryLua.h"
#include "resources/lua/ResourceManagerLua.h"
#include "util/GameTools.h"

namespace luagame {
namespace {

using Roots = DefultObjectManager;

// One getter per root, made from the member pointer, so that its address can be handed to
// Property<> as a template argument. It turns the stored reference into a plain pointer.
template <auto Member>
engine::GameObject* GetRoot(Roots& roots) {
    return (roots.*Member).Get();
}
// Lets a script put another object in place of a root; just the holder's reference changes,
// nothing is re-parented here.
template <auto Member>
void SetRoot(Roots& roots, engine::GameObject* object) {
    roots.*Member = object;
}
// The guide roots are held as transforms rather than objects, hence a second pair of accessors.
template <auto Member>
engine::Transform* GetGuide(Roots& roots) {
    return (roots.*Member).Get();
}
template <auto Member>
void SetGuide(Roots& roots, engine::Transform* transform) {
    roots.*Member = transform;
}

void SetProgressImg(LoadingComponent& loading, double nowIdx, double totIdx) {
    // Written as a negated test so that NaN is refused along with 0 and negative totals. The
    // member ignores such a total silently; a script gets an error naming argument 3 instead, as
    // the object is 1 and nowIdx 2. SetProgressImg(3, 9) passes and asks for a third of the bar.
    if (!(totIdx > 0)) {
        throw luahost::ArgError(3, "totIdx must be positive");
    }
    loading.SetProgressImg(nowIdx, totIdx);
}

// A script cannot hold an engine task, so the frame task it asks for runs on the
// component at once (its first frame still shows 0.3 s later), as the animation's own
// chain does; StopAnimation and CloseLoading end it.
void ExcPlayAnimation(LoadingComponent& loading, int idx) {
    // The frames are the children "1" to "3", so another index would name no frame. It is argument
    // 2 because the object counts as 1.
    if (idx < 1 || idx > 3) {
        throw luahost::ArgError(2, "idx must be 1, 2 or 3");
    }
    loading.StartTask(loading.ExcPlayAnimation(idx));
}

// Without an argument: the current time.
int32_t ConvertDateTimeInt(GameManager&, std::optional<std::tm> time) {
    // An argument left out arrives as an empty optional; the current time then comes from the
    // system clock as a time point and needs no std::tm.
    if (!time) {
        return GameTools::ConvertDateTimeInt(std::chrono::system_clock::now());
    }
    return GameManager::ConvertDateTimeInt(*time);
}

// The update's own task, started on the manager as the update does it.
void StartUpdateResource(GameManager& game) {
    // OnUpdateResource() returns a task, which a script cannot hold, so it is started here and the
    // script's call returns without waiting for the update to end.
    game.StartTask(game.OnUpdateResource());
}

// A script may download only web addresses, and only into the scripts' download folder:
// the content itself changes only through the signed update.
void BeginDownload(GameManager& game, const std::string& url, const std::string& file) {
    // 2 and 3 are the script's argument positions of url and file. No result is looked at, so a
    // refusal must come as an exception to keep the next line from queuing the download.
    luahost::CheckScriptDownload(url, file, game.ScriptDownloadFolder(), 2, 3);
    game.BeginDownload(url, file);
}

// A download's completion as a script reports it.
void OnThreadCompleted(GameManager& game, const luahost::NotiData& data) {
    game.OnThreadCompleted(data);
}

std::vector<std::string> DownloadFiles(GameManager& game) {
    // The list is guarded by downloadLock, and the copy to return is made before the lock is
    // released. The script gets a snapshot that does not grow as further files finish.
    std::lock_guard<std::mutex> lock(game.downloadLock);
    return game.downloadFiles;
}

}  // namespace

void BindLoadingComponent(lua_State* L) {
    // SetProgressImg and ExcPlayAnimation are bound to the checking functions above, the rest
    // straight to the members. Adding `LoadingComponent::` to those two would bypass the argument
    // checks.
    luahost::ClassBinder<LoadingComponent>(L, "LoadingComponent")
        .Doc("The loading screen shown while the content is extracted and loaded.")
        .Base<engine::Component>()
        .Method<&LoadingComponent::SetProgress>("SetProgress")
        .Doc("Sets the progress text (\"Unpacking 3/9\").")
        .Method<&SetProgressImg>("SetProgressImg")
        .Doc("Fills the progress bar to now / total (total above 0).")
        .Method<&LoadingComponent::PlayAnimation>("PlayAnimation")
        .Doc("Starts the loading animation when the screen is shown.")
        .Method<&ExcPlayAnimation>("ExcPlayAnimation")
        .Doc("The animation's frame task from frame idx on (PlayAnimation starts it).")
        .Method<&LoadingComponent::StopAnimation>("StopAnimation")
        .Doc("Stops the animation on the frame shown.")
        .Method<&LoadingComponent::CloseLoading>("CloseLoading")
        .Doc("Hides the loading screen and stops its animation.")
        .Method<&LoadingComponent::ShowLoading>("ShowLoading")
        .Doc("Shows the loading screen again (without its animation).");
}

void BindDefultObjectManager(lua_State* L) {
    // The accessor pairs make the roots writable from scripts, while `instance` has a getter only.
    // getInstance() and `instance` ask the same function, so a script that runs before the scene
    // made the holder must allow for nil.
    luahost::ClassBinder<Roots>(L, "DefultObjectManager")
        .Doc("The fixed roots of the scene that panels, tips and game content go under.")
        .Base<engine::Component>()
        .Static<&Roots::getInstance>("getInstance")
        .Doc("The scene's root holder.")
        .StaticField("instance", [] { return Roots::getInstance(); })
        .Doc("The scene's root holder, or nil before the scene made it.")
        .Property<&GetRoot<&Roots::GameRoot>, &SetRoot<&Roots::GameRoot>>("GameRoot")
        .Doc("The root of the game world's content.")
        .Property<&GetRoot<&Roots::UIRoot>, &SetRoot<&Roots::UIRoot>>("UIRoot")
        .Doc("The parent of every UI panel.")
        .Property<&GetRoot<&Roots::GuiCameraGameObject>, &SetRoot<&Roots::GuiCameraGameObject>>(
            "GuiCameraGameObject")
        .Doc("The UI camera; the main panel and the open panels are under it.")
        .Property<&GetRoot<&Roots::MapContainer>, &SetRoot<&Roots::MapContainer>>("MapContainer")
        .Doc("The parent of the map's content.")
        .Property<&GetRoot<&Roots::MainGameParent>, &SetRoot<&Roots::MainGameParent>>(
            "MainGameParent")
        .Doc("The parent of the main game's content.")
        .Property<&GetRoot<&Roots::GoMainCamera>, &SetRoot<&Roots::GoMainCamera>>("GoMainCamera")
        .Doc("The world camera.")
        .Property<&GetRoot<&Roots::TipsRoot>, &SetRoot<&Roots::TipsRoot>>("TipsRoot")
        .Doc("The parent of the floating tips.")
        .Property<&GetRoot<&Roots::LoadingRoot>, &SetRoot<&Roots::LoadingRoot>>("LoadingRoot")
        .Doc("The object with the loading screen.")
        .Property<&GetGuide<&Roots::GuideUI>, &SetGuide<&Roots::GuideUI>>("GuideUI")
        .Doc("The root of the guide shown over the UI.")
        .Property<&GetGuide<&Roots::GuideGame>, &SetGuide<&Roots::GuideGame>>("GuideGame")
        .Doc("The root of the guide shown in the game.")
        .Field<&Roots::width>("width")
        .Doc("The design width in pixels (1080).")
        .Field<&Roots::height>("height")
        .Doc("The design height in pixels (1920).")
        .Method<&Roots::GetGuiCamera>("GetGuiCamera")
        .Doc("The UI camera's object.")
        .Method<&Roots::GetTipsRoot>("GetTipsRoot")
        .Doc("The parent of the floating tips.")
        .Method<&Roots::GetUIRoot>("GetUIRoot")
        .Doc("The parent of every UI panel.")
        .Method<&Roots::GetUseCamera>("GetUseCamera")
        .Doc("The UI camera when it is active, else the world camera (where sounds are placed).")
        .Method<&Roots::UpdateAudioListn>("UpdateAudioListn")
        .Doc("Hears from the world camera when it is active, else from the UI camera.");
}

// downloadFiles, OnUpdateResource and BeginDownload go through the functions above; binding the
// members directly would lose the lock, the task start or the download check. GetLoading is bound
// twice, as a method and as the property loadingComponent, so a change to it shows in both.
void BindGameManager(lua_State* L) {
    // The flags are the start-up's own state (the Lua host starts once): read-only here.
    luahost::ClassBinder<GameManager>(L, "GameManager")
        .Doc(
            "Start-up and content: the version check, extraction, update and the start of the "
            "scripts.")
        .Base<engine::Component>()
        .StaticField("initialize", [] { return GameManager::initialize; })
        .Doc("True once the game's scripts were started (Game.OnInitOK called).")
        .Property<&DownloadFiles>("downloadFiles")
        .Doc("The files whose update download finished.")
        .Property<&GameManager::GetLoading>("loadingComponent")
        .Doc("The loading screen.")
        .Field<&GameManager::gameVersion>("gameVersion")
        .Doc("The content version built into this application (6).")
        .Field<&GameManager::gameVersionName>("gameVersionName")
        .Doc("The version name shown to players (\"1.0.1\").")
        .Property("IsExcUnpacking", [](GameManager& game) { return game.IsExcUnpacking; })
        .Doc("True once the content step went on to start the game.")
        .Property("IsInitLua", [](GameManager& game) { return game.IsInitLua; })
        .Doc("True once the Lua host was started.")
        .Method<&GameManager::GetLoading>("GetLoading")
        .Doc("The loading screen.")
        .Method<&GameManager::GetGameVersion>("GetGameVersion")
        .Doc("The content version built into this application.")
        .Method<&GameManager::GetGameVersionName>("GetGameVersionName")
        .Doc("The version name shown to players.")
        .Method<&GameManager::GetLuaGameVersion>("GetLuaGameVersion")
        .Doc(
            "The version of the installed content (Version.GetVersion()), or 0 when there is none.")
        .Method<&GameManager::CheckIsUnpacking>("CheckIsUnpacking")
        .Doc("True when the installed content is older than the packaged one.")
        .Method<&GameManager::CheckExtractResource>("CheckExtractResource")
        .Doc("The start-up decision: extract the packaged content, check for an update, or go on.")
        .Method<&GameManager::ExcCheckVersion>("ExcCheckVersion")
        .Doc("Asks the game service for the newest content version (with a time-out).")
        .Method<&GameManager::CheckVersion>("CheckVersion")
        .Doc(
            "Checks the content version when updates are on, else goes on with the installed "
            "content.")
        .Method<&StartUpdateResource>("OnUpdateResource")
        .Doc("Downloads the files that changed on the content server, then goes on.")
        .Method<&BeginDownload>("BeginDownload")
        .Doc("Queues the download of an address into a local file on the worker thread.")
        .Method<&GameManager::IsDownOK>("IsDownOK")
        .Doc("True once that file's download finished.")
        .Method<&OnThreadCompleted>("OnThreadCompleted")
        .Doc("Takes a worker-thread report (a finished or failed download).")
        .Method<&GameManager::OnUpdateFailed>("OnUpdateFailed")
        .Doc("Gives up the update after a failed file and goes on with the content there is.")
        .Method<&GameManager::OnResourceInited>("OnResourceInited")
        .Doc("Loads the manifest bundle, then starts the game's scripts.")
        .Method<&ConvertDateTimeInt>("ConvertDateTimeInt")
        .Doc("The Unix time in seconds of a local time (now when left out).");
}

// `scene` is kept by reference in the folder callback below, so it must outlive the bindings made
// here.
void BindStartupClasses(lua_State* L, engine::Scene& scene) {
    luahost::BindManagerRegistry(L, scene);
    luahost::ManagersLuaOptions managers;
    managers.downloadFolder = [&scene]() -> std::string {
        // Looked up at each call and not once at binding, because StartUp() adds the game manager
        // last, well after the Lua manager. While either the registry or the game manager is
        // missing, the folder is an empty string.
        luahost::ManagerRegistry* registry = luahost::ManagerRegistry::Find(scene);
        GameManager* game = registry ? registry->GetManager<GameManager>("GameManager") : nullptr;
        return game ? game->ScriptDownloadFolder() : std::string();
    };
    luahost::BindLuaHostManagers(L, std::move(managers));
    BindLoadingComponent(L);
    BindDefultObjectManager(L);
    BindResourceManager(L);
    BindGameManager(L);
}

}  // namespace luagame
