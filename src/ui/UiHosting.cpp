/*
 * Connects a scene and its UI system to the game's widget types, shared services, built-in sprites
 * and clicks on world objects, all in one call.
 */
#include "ui/UiHosting.h"

#include "ui/WorldClicks.h"
#include "ui/widgets/WidgetTypes.h"

namespace luagame {

void InstallUiHosting(engine::Scene& scene, engine::TweenManager& tweens, engine::UiSystem& ui,
                      BuiltinResources& builtins) {
    RegisterWidgetTypes();
    scene.Provide<engine::TweenManager>(&tweens);
    scene.Provide<BuiltinResources>(&builtins);
    ui.SetSpriteResolver(
        [&builtins](const std::string& name) { return builtins.FindSprite(name); });
    InstallWorldClicks(scene, ui);
}

}  // namespace luagame
