#pragma once
// Immediate-mode labels, drawn over everything: components that implement GuiDrawer and
// add themselves (usually in OnEnable, removing themselves in OnDisable) are asked each
// frame, in the Render phase, to emit their labels; the renderer then draws labels().
// Rectangles are in screen pixels with the origin at the top left, y down, as immediate
// GUIs measure.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/UiGeometry.h"

namespace engine {

class ImmediateGui;

struct GuiStyle {
    int fontSize = 14;  // pixels
    Color textColor{1, 1, 1, 1};
    bool background = false;  // a box behind the text, in backgroundColor
    Color backgroundColor{0, 0, 0, 0.6f};
    bool centered = false;  // the text in the middle of its rectangle (else its top left)
};

struct GuiLabel {
    Rect rect;  // pixels from the top left
    std::string text;
    GuiStyle style;
};

struct GuiDrawer {
    virtual ~GuiDrawer() = default;
    virtual void OnGUI(ImmediateGui& gui) = 0;
};

class ImmediateGui {
public:
    // `drawer` must be a component implementing GuiDrawer; only active and enabled ones draw.
    void Add(Component& drawer);
    void Remove(Component& drawer);

    void Label(Rect rect, std::string_view text, const GuiStyle& style);
    // The labels of the last Render phase.
    const std::vector<GuiLabel>& labels() const { return labels_; }

    // Clears the labels and asks every drawer again; the UI system calls it per frame.
    void Run();

private:
    std::vector<Ref<Component>> drawers_;
    std::vector<GuiLabel> labels_;
    size_t used_ = 0;
};

}  // namespace engine
