#include "engine/ui/EventTrigger.h"

#include "engine/core/GameObject.h"

namespace engine {

void EventTrigger::Fire(EventTriggerType type, BaseEventData& data) {
    // By index and re-checked: a listener may change the entries or destroy the object.
    Ref<EventTrigger> self(this);
    for (size_t i = 0; self && i < triggers.size(); ++i) {
        if (triggers[i].eventID == type) {
            UiEvent<BaseEventData&> callback = triggers[i].callback;
            callback.Invoke("EventTrigger on '" + gameObject().name() + "'", data);
        }
    }
}

}  // namespace engine
