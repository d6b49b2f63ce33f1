#pragma once
// A widget that cannot work without objects its template must give it (the card strip
// without the content its cards go into). The panel manager asks every widget of a panel
// template before copying it, so a panel missing such a piece is never created.

#include <string>

#include "engine/core/GameObject.h"

namespace luagame {

class NeedsSetUp {
public:
    virtual ~NeedsSetUp() = default;
    // What the widget lacks ("Obj_ScrollViewContent is not set"), or empty.
    virtual std::string MissingSetUp() const = 0;
};

// Everything missing in the tree under `root`, inactive objects included: one
// "<path>: <type>: <what>" per widget, joined by "; "; empty when nothing is.
std::string MissingSetUp(const engine::GameObject& root);

}  // namespace luagame
