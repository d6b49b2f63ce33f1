/*
 * Keeps a list of drawers and a label buffer: Run rewinds the buffer, each live drawer fills it
 * through Label, and the surplus is cut off at the end.
 */
#include "engine/ui/ImmediateGui.h"

#include <algorithm>

namespace engine {

void ImmediateGui::Add(Component& drawer) {
    Ref<Component> ref(drawer);
    // Other components are silently ignored, so the cast in Run cannot yield null.
    if (dynamic_cast<GuiDrawer*>(&drawer) &&
        std::find(drawers_.begin(), drawers_.end(), ref) == drawers_.end()) {
        drawers_.push_back(ref);
    }
}

void ImmediateGui::Remove(Component& drawer) {
    std::erase(drawers_, Ref<Component>(drawer));
}

void ImmediateGui::Label(Rect rect, std::string_view text, const GuiStyle& style) {
    // Entries are reused frame to frame, so steady labels allocate nothing.
    if (used_ == labels_.size()) {
        labels_.emplace_back();
    }
    GuiLabel& label = labels_[used_++];
    label.rect = rect;
    label.text.assign(text);
    label.style = style;
}

void ImmediateGui::Run() {
    used_ = 0;
    std::erase_if(drawers_, [](const Ref<Component>& d) { return !d; });
    // By index, since OnGUI may add a drawer and reallocate the list; one added so is asked in the
    // same run.
    for (size_t i = 0; i < drawers_.size(); ++i) {
        Component* c = drawers_[i].Get();
        if (c && c->IsActiveAndEnabled()) {
            dynamic_cast<GuiDrawer*>(c)->OnGUI(*this);
        }
    }
    labels_.resize(used_);
}

}  // namespace engine
