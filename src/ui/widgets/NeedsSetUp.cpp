/*
 * Walks an object tree depth first and gathers what its widgets report as missing into one string.
 */
#include "ui/widgets/NeedsSetUp.h"

namespace luagame {
namespace {

void Collect(const engine::GameObject& object, const std::string& path, std::string& out) {
    for (const auto& component : object.components()) {
        const auto* widget = dynamic_cast<const NeedsSetUp*>(component.get());
        if (!widget) {
            continue;
        }
        const std::string missing = widget->MissingSetUp();
        if (!missing.empty()) {
            // A CFixGridRect without content on child "Strip" of root "Panel" gives "Panel/Strip:
            // CFixGridRect: content is not set". The separator is added only when an entry already
            // exists.
            out += (out.empty() ? "" : "; ") + path + ": " + component->TypeName() + ": " + missing;
        }
    }
    for (const engine::GameObject* child : object.children()) {
        Collect(*child, path + "/" + child->name(), out);
    }
}

}  // namespace

std::string MissingSetUp(const engine::GameObject& root) {
    std::string out;
    Collect(root, root.name(), out);
    return out;
}

}  // namespace luagame
