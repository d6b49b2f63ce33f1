// A scene-object template (a panel from a bundle): loaded with every engine UI and audio
// type known, then copied under a canvas and laid out, drawn and hit as a frame would.
// A template that loads copies whole: the copy has as many objects as the template.
#include <functional>

#include "FuzzSupport.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/bundle/TemplateAsset.h"
#include "engine/loop/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"

namespace {

size_t CountTree(const engine::GameObject& o) {
    size_t n = 1;
    for (const engine::GameObject* child : o.children()) {
        n += CountTree(*child);
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    engine::RegisterUiTypes();
    engine::RegisterAudioTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto asset = engine::TemplateAsset::Load(fuzz::Text(data, size), "FuzzPanel");
    if (!asset.ok()) {
        return 0;
    }
    engine::Engine engine;
    engine::UiSystem ui(engine);
    engine::AudioSystem audio(engine);
    engine::GameObject& canvas = engine.scene().CreateGameObject("Canvas");
    canvas.AddComponent<engine::RectTransform>();
    canvas.AddComponent<engine::Canvas>();
    engine::GameObject* copy = asset.value()->Instantiate(engine.scene(), &canvas);
    if (copy && CountTree(*copy) != CountTree(asset.value()->root())) {
        __builtin_trap();
    }
    engine.input().QueuePointer({0, engine::PointerEvent::Phase::Down, {540, 960}});
    engine.input().QueuePointer({0, engine::PointerEvent::Phase::Move, {600, 900}});
    engine.input().QueuePointer({0, engine::PointerEvent::Phase::Up, {600, 900}});
    engine.Run(2);
    while (!engine.scene().roots().empty()) {
        engine.scene().DestroyImmediate(*engine.scene().roots().back());
    }
    return 0;
}
