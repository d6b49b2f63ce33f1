/*
 * Passes pause and focus changes on to components. Each setter ignores a repeated state, stores a
 * new one, then has Deliver gather the eligible components across the scene and call the hook on
 * those still eligible when their turn comes.
 */
#include "engine/core/ApplicationEvents.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

namespace engine {
namespace {

// An inactive object cuts off its whole subtree. An object's components come before those of its
// children.
void CollectTargets(const GameObject& object, std::vector<Ref<Component>>& targets) {
    if (!object.activeInHierarchy()) {
        return;
    }
    for (const auto& component : object.components()) {
        if (component->IsActiveAndEnabled()) {
            targets.emplace_back(*component);
        }
    }
    for (const GameObject* child : object.children()) {
        CollectTargets(*child, targets);
    }
}

}  // namespace

template <class Hook>
void ApplicationEvents::Deliver(Hook hook) {
    // Taken first: a handler may create, destroy or deactivate objects. Those it destroys
    // or switches off before their turn hear nothing.
    std::vector<Ref<Component>> targets;
    for (const GameObject* root : scene_.roots()) {
        CollectTargets(*root, targets);
    }
    for (const Ref<Component>& target : targets) {
        // The first pass only gathered candidates, so both existence and enabled state are tested
        // again here.
        Component* component = target.Get();
        if (component && component->IsActiveAndEnabled()) {
            hook(*component);
        }
    }
}

void ApplicationEvents::SetPaused(bool paused) {
    if (paused == paused_) {
        return;
    }
    // Stored before delivery, so a handler that reads paused() sees the new state, and one that
    // reports it again sends nothing.
    paused_ = paused;
    Deliver([paused](Component& component) { component.OnApplicationPause(paused); });
}

void ApplicationEvents::SetFocused(bool focused) {
    if (focused == focused_) {
        return;
    }
    focused_ = focused;
    Deliver([focused](Component& component) { component.OnApplicationFocus(focused); });
}

}  // namespace engine
