/*
 * Each enter or exit goes to the role in beCollObject together with IsAttackArea, so the role can
 * tell a touch by its reach from one by its body. Without a live role the event is dropped.
 */
#include "combat/CollisionHandle.h"

#include "combat/RoleBase.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"

namespace combat {

void CollisionHandle::OnTriggerEnter2D(engine::Collider2D& other) {
    if (RoleBase* role = beCollObject.Get()) {
        role->ExcTriggerEnter(&other, IsAttackArea);
    }
}

void CollisionHandle::OnTriggerExit2D(engine::Collider2D& other) {
    if (RoleBase* role = beCollObject.Get()) {
        role->ExcTriggerExit(&other, IsAttackArea);
    }
}

CollisionHandle* CollisionHandle::Of(const engine::Collider2D& collider) {
    return collider.gameObject().GetComponent<CollisionHandle>();
}

}  // namespace combat
