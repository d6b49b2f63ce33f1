/*
 * Walks a tree of game objects depth first and gathers what its components report as missing into
 * one string. An object's own reports come before those of its children, and the starting root is
 * passed down unchanged so that paths can begin there.
 */
#include "ui/widgets/NeedsSetUp.h"

namespace luagame {
namespace {

// "root/child/..." down to `object`; built only for a report, so a panel set up right
// costs no strings.
std::string PathOf(const engine::GameObject& object, const engine::GameObject& root) {
    if (&object == &root || !object.parent()) {
        return object.name();
    }
    std::string path = PathOf(*object.parent(), root);
    path += '/';
    path += object.name();
    return path;
}

void Collect(const engine::GameObject& object, const engine::GameObject& root, std::string& out) {
    for (const auto& component : object.components()) {
        // The cast picks out the widgets, since NeedsSetUp is a base of its own and not part of
        // engine::Component.
        const auto* widget = dynamic_cast<const NeedsSetUp*>(component.get());
        if (!widget) {
            continue;
        }
        const std::string missing = widget->MissingSetUp();
        if (!missing.empty()) {
            out += (out.empty() ? "" : "; ") + PathOf(object, root) + ": " + component->TypeName() +
                   ": " + missing;
        }
    }
    for (const engine::GameObject* child : object.children()) {
        Collect(*child, root, out);
    }
}

}  // namespace

std::string MissingSetUp(const engine::GameObject& root) {
    std::string out;
    Collect(root, root, out);
    return out;
}

}  // namespace luagame
