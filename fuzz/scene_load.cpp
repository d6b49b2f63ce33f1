// A scene file ({"objects": [...]}) with every engine UI and audio type known: loaded
// whole or not at all, then run for two frames with pointer input, then torn down.
// A load that fails leaves no object of the file in the scene.
#include "FuzzSupport.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/loop/Engine.h"
#include "engine/reflect/SceneJson.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    engine::RegisterUiTypes();
    engine::RegisterAudioTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Engine engine;
    engine::UiSystem ui(engine);
    engine::AudioSystem audio(engine);
    const size_t before = engine.scene().roots().size();
    auto loaded = engine::LoadScene(engine.scene(), fuzz::Text(data, size), "fuzz.json");
    if (!loaded.ok() && engine.scene().roots().size() != before) {
        __builtin_trap();
    }
    engine.input().QueuePointer({0, engine::PointerEvent::Phase::Down, {540, 960}});
    engine.input().QueuePointer({0, engine::PointerEvent::Phase::Up, {540, 960}});
    engine.Run(2);
    while (!engine.scene().roots().empty()) {
        engine.scene().DestroyImmediate(*engine.scene().roots().back());
    }
    return 0;
}
