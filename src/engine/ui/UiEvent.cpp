/*
 * Delivers a stored message: SetActive switches the target object itself, and other messages are
 * offered to its enabled receivers.
 */
#include "engine/ui/UiEvent.h"

#include "engine/log/Log.h"

namespace engine {

void PersistentCall::Invoke(std::string_view owner) const {
    GameObject* object = target.Get();
    if (!object) {
        return;
    }
    if (message == "SetActive" && (argument == "true" || argument == "false")) {
        object->SetActive(argument == "true");
        return;
    }
    bool taken = false;
    // The loop does not stop at the first taker, so several components can act on one message; a
    // disabled one does not count as taking it.
    for (MessageReceiver* receiver : object->GetComponents<MessageReceiver>()) {
        auto* component = dynamic_cast<Component*>(receiver);
        if (component && component->IsActiveAndEnabled() &&
            receiver->ReceiveMessage(message, argument)) {
            taken = true;
        }
    }
    if (!taken) {
        Log::Warning(std::string(owner) + ": nothing on '" + object->name() +
                     "' takes the message '" + message + "'");
    }
}

}  // namespace engine
