#pragma once
// A headless engine with its UI system, canvases built in code, and pointer input fed
// through the engine's input queue, as the platform feeds it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/loop/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventData.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"

namespace engine::testing {

// Writes "<object>:<event>" for every event its object receives.
class EventRecorder : public Component,
                      public PointerDownHandler,
                      public PointerUpHandler,
                      public PointerClickHandler,
                      public PointerEnterHandler,
                      public PointerExitHandler,
                      public BeginDragHandler,
                      public DragHandler,
                      public EndDragHandler,
                      public DropHandler,
                      public SelectHandler,
                      public DeselectHandler {
public:
    const char* TypeName() const override { return "EventRecorder"; }
    bool WantsUpdate() const override { return false; }

    std::vector<std::string>* log = nullptr;
    bool takesDrags = true;  // false: drag events are ignored (set before the press)
    PointerEventData last;

    void OnPointerDown(PointerEventData& d) override { Note("Down", d); }
    void OnPointerUp(PointerEventData& d) override { Note("Up", d); }
    void OnPointerClick(PointerEventData& d) override { Note("Click", d); }
    void OnPointerEnter(PointerEventData& d) override { Note("Enter", d); }
    void OnPointerExit(PointerEventData& d) override { Note("Exit", d); }
    void OnBeginDrag(PointerEventData& d) override { Note("BeginDrag", d); }
    void OnDrag(PointerEventData& d) override { Note("Drag", d); }
    void OnEndDrag(PointerEventData& d) override { Note("EndDrag", d); }
    void OnDrop(PointerEventData& d) override { Note("Drop", d); }
    void OnSelect(BaseEventData&) override { Write("Select"); }
    void OnDeselect(BaseEventData&) override { Write("Deselect"); }

private:
    void Note(const char* what, PointerEventData& d) {
        last = d;
        Write(what);
    }
    void Write(const char* what) {
        if (log) {
            log->push_back(gameObject().name() + ":" + what);
        }
    }
};

class UiFixture : public ::testing::Test {
protected:
    UiFixture() { RegisterUiTypes(); }

    Scene& scene() { return engine.scene(); }

    // A root canvas on the 1080 x 1920 reference screen: design units are pixels and
    // local (0, 0) is the screen's centre (540, 960).
    GameObject& MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
        GameObject& go = scene().CreateGameObject(name);
        go.AddComponent<RectTransform>();
        go.AddComponent<Canvas>().sortingOrder = sortingOrder;
        return go;
    }

    // A w x h element centred at local (x, y) of `parent`, with an image.
    GameObject& Box(GameObject& parent, const std::string& name, float x, float y, float w = 100,
                    float h = 100) {
        GameObject& go = scene().CreateGameObject(name, &parent);
        auto& rt = go.AddComponent<RectTransform>();
        rt.sizeDelta = {w, h};
        go.transform().SetLocalPosition({x, y, 0});
        go.AddComponent<Image>();
        return go;
    }

    EventRecorder& Record(GameObject& go) {
        auto& r = go.AddComponent<EventRecorder>();
        r.log = &log;
        return r;
    }

    // Screen pixels of a canvas-local point on the reference screen.
    static Vector2 At(float x, float y) { return {540 + x, 960 + y}; }

    void Pointer(PointerEvent::Phase phase, Vector2 at, int id = 0) {
        engine.input().QueuePointer({id, phase, at});
        engine.Frame();
    }
    void Press(Vector2 at, int id = 0) { Pointer(PointerEvent::Phase::Down, at, id); }
    void MoveTo(Vector2 at, int id = 0) { Pointer(PointerEvent::Phase::Move, at, id); }
    void Release(Vector2 at, int id = 0) { Pointer(PointerEvent::Phase::Up, at, id); }
    void Tap(Vector2 at) {
        Press(at);
        Release(at);
    }

    Engine engine;
    UiSystem ui{engine};
    std::vector<std::string> log;
};

}  // namespace engine::testing
