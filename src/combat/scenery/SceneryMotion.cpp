#include "combat/scenery/SceneryMotion.h"

#include "engine/core/Scene.h"

namespace combat {

void SubMove::Start() {
    son = &transform();
}

void SubMove::Move() {
    engine::Transform* t = son.Get();
    if (!t) {
        return;
    }
    engine::Vector3 p = t->localPosition();
    if (p.y <= -15 && !moveToUP) {
        moveToUP = true;
    } else if (p.y >= 15 && moveToUP) {
        moveToUP = false;
    }
    p.y += (moveToUP ? 1.0f : -1.0f) * scene().time().deltaTime * speed;
    t->SetLocalPosition(p);
}

void Wait::Update() {
    NowAngle += UpdateAngle;
    // The angle is meant in world space: take the parents' turn off the local one.
    engine::Transform* parent = transform().parent();
    const float parentAngle = parent ? parent->rotation() : 0.0f;
    transform().SetLocalRotation(NowAngle - parentAngle);
}

}  // namespace combat
