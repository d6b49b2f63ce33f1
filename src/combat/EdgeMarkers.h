#pragma once
// Markers at the left and right edges of the fight screen for monsters out of view: an
// arrow and how many living monsters stand beyond that edge ("3"). Hidden while none do.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"

namespace combat {

class MonsterManager;

class EdgeMarkers : public engine::Component {
public:
    const char* TypeName() const override { return "EdgeMarkers"; }

    engine::Ref<engine::Camera> camera;          // the world camera of the fight
    engine::Ref<MonsterManager> monsterManager;  // whose monsters are counted
    engine::Ref<engine::GameObject> leftMarker;  // shown while monsters are off the left
    engine::Ref<engine::GameObject> rightMarker;
    engine::Ref<engine::Text> leftCount;  // the number on each marker
    engine::Ref<engine::Text> rightCount;

    void LateUpdate() override;

private:
    int shown_left_ = -1, shown_right_ = -1;  // the counts on the markers now
};

}  // namespace combat
