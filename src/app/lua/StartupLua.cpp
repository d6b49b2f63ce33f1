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

template <auto Member>
engine::GameObject* GetRoot(Roots& roots) {
    return (roots.*Member).Get();
}
template <auto Member>
void SetRoot(Roots& roots, engine::GameObject* object) {
    roots.*Member = object;
}
template <auto Member>
engine::Transform* GetGuide(Roots& roots) {
    return (roots.*Member).Get();
}
template <auto Member>
void SetGuide(Roots& roots, engine::Transform* transform) {
    roots.*Member = transform;
}

void SetProgressImg(LoadingComponent& loading, double nowIdx, double totIdx) {
    if (!(totIdx > 0)) {
        throw luahost::ArgError(3, "totIdx must be positive");
    }
    loading.SetProgressImg(nowIdx, totIdx);
}

// A script cannot hold an engine task, so the frame task it asks for runs on the
// component at once (its first frame still shows 0.3 s later), as the animation's own
// chain does; StopAnimation and CloseLoading end it.
void ExcPlayAnimation(LoadingComponent& loading, int idx) {
    if (idx < 1 || idx > 3) {
        throw luahost::ArgError(2, "idx must be 1, 2 or 3");
    }
    loading.StartTask(loading.ExcPlayAnimation(idx));
}

// Without an argument: the current time.
int32_t ConvertDateTimeInt(GameManager&, std::optional<std::tm> time) {
    if (!time) {
        return GameTools::ConvertDateTimeInt(std::chrono::system_clock::now());
    }
    return GameManager::ConvertDateTimeInt(*time);
}

// The update's own task, started on the manager as the update does it.
void StartUpdateResource(GameManager& game) {
    game.StartTask(game.OnUpdateResource());
}

// A script may download only web addresses, and only into the scripts' download folder:
// the content itself changes only through the signed update.
void BeginDownload(GameManager& game, const std::string& url, const std::string& file) {
    luahost::CheckScriptDownload(url, file, game.ScriptDownloadFolder(), 2, 3);
    game.BeginDownload(url, file);
}

// A download's completion as a script reports it.
void OnThreadCompleted(GameManager& game, const luahost::NotiData& data) {
    game.OnThreadCompleted(data);
}

std::vector<std::string> DownloadFiles(GameManager& game) {
    std::lock_guard<std::mutex> lock(game.downloadLock);
    return game.downloadFiles;
}

}  // namespace

void BindLoadingComponent(lua_State* L) {
    luahost::ClassBinder<LoadingComponent>(L, "LoadingComponent")
        .Base<engine::Component>()
        .Method<&LoadingComponent::SetProgress>("SetProgress")
        .Method<&SetProgressImg>("SetProgressImg")
        .Method<&LoadingComponent::PlayAnimation>("PlayAnimation")
        .Method<&ExcPlayAnimation>("ExcPlayAnimation")
        .Method<&LoadingComponent::StopAnimation>("StopAnimation")
        .Method<&LoadingComponent::CloseLoading>("CloseLoading")
        .Method<&LoadingComponent::ShowLoading>("ShowLoading");
}

void BindDefultObjectManager(lua_State* L) {
    luahost::ClassBinder<Roots>(L, "DefultObjectManager")
        .Base<engine::Component>()
        .Static<&Roots::getInstance>("getInstance")
        .StaticField("instance", [] { return Roots::getInstance(); })
        .Property<&GetRoot<&Roots::GameRoot>, &SetRoot<&Roots::GameRoot>>("GameRoot")
        .Property<&GetRoot<&Roots::UIRoot>, &SetRoot<&Roots::UIRoot>>("UIRoot")
        .Property<&GetRoot<&Roots::GuiCameraGameObject>, &SetRoot<&Roots::GuiCameraGameObject>>(
            "GuiCameraGameObject")
        .Property<&GetRoot<&Roots::MapContainer>, &SetRoot<&Roots::MapContainer>>("MapContainer")
        .Property<&GetRoot<&Roots::MainGameParent>, &SetRoot<&Roots::MainGameParent>>(
            "MainGameParent")
        .Property<&GetRoot<&Roots::GoMainCamera>, &SetRoot<&Roots::GoMainCamera>>("GoMainCamera")
        .Property<&GetRoot<&Roots::TipsRoot>, &SetRoot<&Roots::TipsRoot>>("TipsRoot")
        .Property<&GetRoot<&Roots::LoadingRoot>, &SetRoot<&Roots::LoadingRoot>>("LoadingRoot")
        .Property<&GetGuide<&Roots::GuideUI>, &SetGuide<&Roots::GuideUI>>("GuideUI")
        .Property<&GetGuide<&Roots::GuideGame>, &SetGuide<&Roots::GuideGame>>("GuideGame")
        .Field<&Roots::width>("width")
        .Field<&Roots::height>("height")
        .Method<&Roots::GetGuiCamera>("GetGuiCamera")
        .Method<&Roots::GetTipsRoot>("GetTipsRoot")
        .Method<&Roots::GetUIRoot>("GetUIRoot")
        .Method<&Roots::GetUseCamera>("GetUseCamera")
        .Method<&Roots::UpdateAudioListn>("UpdateAudioListn");
}

void BindGameManager(lua_State* L) {
    // The flags are the start-up's own state (the Lua host starts once): read-only here.
    luahost::ClassBinder<GameManager>(L, "GameManager")
        .Base<engine::Component>()
        .StaticField("initialize", [] { return GameManager::initialize; })
        .Property<&DownloadFiles>("downloadFiles")
        .Property<&GameManager::GetLoading>("loadingComponent")
        .Field<&GameManager::gameVersion>("gameVersion")
        .Field<&GameManager::gameVersionName>("gameVersionName")
        .Property("IsExcUnpacking", [](GameManager& game) { return game.IsExcUnpacking; })
        .Property("IsInitLua", [](GameManager& game) { return game.IsInitLua; })
        .Method<&GameManager::GetLoading>("GetLoading")
        .Method<&GameManager::GetGameVersion>("GetGameVersion")
        .Method<&GameManager::GetGameVersionName>("GetGameVersionName")
        .Method<&GameManager::GetLuaGameVersion>("GetLuaGameVersion")
        .Method<&GameManager::CheckIsUnpacking>("CheckIsUnpacking")
        .Method<&GameManager::CheckExtractResource>("CheckExtractResource")
        .Method<&GameManager::ExcCheckVersion>("ExcCheckVersion")
        .Method<&GameManager::CheckVersion>("CheckVersion")
        .Method<&StartUpdateResource>("OnUpdateResource")
        .Method<&BeginDownload>("BeginDownload")
        .Method<&GameManager::IsDownOK>("IsDownOK")
        .Method<&OnThreadCompleted>("OnThreadCompleted")
        .Method<&GameManager::OnUpdateFailed>("OnUpdateFailed")
        .Method<&GameManager::OnResourceInited>("OnResourceInited")
        .Method<&ConvertDateTimeInt>("ConvertDateTimeInt");
}

void BindStartupClasses(lua_State* L, engine::Scene& scene) {
    luahost::BindManagerRegistry(L, scene);
    luahost::ManagersLuaOptions managers;
    managers.downloadFolder = [&scene]() -> std::string {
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
