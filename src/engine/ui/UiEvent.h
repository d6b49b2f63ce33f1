#pragma once
// An event with two kinds of listeners, as buttons and event triggers have:
// - persistent calls, part of the component's data (templates write them, Instantiate
//   copies them): a target object and a message;
// - run-time listeners, added in code and never copied.
// Invoke calls the persistent ones first, then the run-time ones in the order added. A
// listener may add or remove listeners; the change applies from the next Invoke.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {

// Components that persistent calls can reach implement this; false when they do not
// know the message.
struct MessageReceiver {
    virtual ~MessageReceiver() = default;
    virtual bool ReceiveMessage(std::string_view message, std::string_view argument) = 0;
};

// A call stored with a component: "SetActive" with argument "true" or "false" switches
// the target object; any other message goes to the target's MessageReceiver components.
struct PersistentCall {
    Ref<GameObject> target;
    std::string message;
    std::string argument;
    // Logs a warning when nothing on the target takes the message; a gone target is skipped.
    void Invoke(std::string_view owner) const;
};

using ListenerId = uint64_t;

template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    ListenerId AddListener(Listener listener) {
        ListenerId id = next_id_++;
        listeners_.emplace_back(id, std::move(listener));
        return id;
    }
    void RemoveListener(ListenerId id) {
        std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
    }
    // Removes the run-time listeners; the persistent calls stay.
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    std::vector<PersistentCall> persistentCalls;

    // `owner` names the component in warnings.
    void Invoke(std::string_view owner, Args... args) const {
        if (persistentCalls.empty() && listeners_.empty()) {
            return;
        }
        // Both copied before anything runs: a call may change either list, or destroy the
        // owner and this event with it.
        std::vector<PersistentCall> calls = persistentCalls;
        auto listeners = listeners_;
        for (const PersistentCall& call : calls) {
            call.Invoke(owner);
        }
        for (auto& [id, listener] : listeners) {
            if (listener) {
                listener(args...);
            }
        }
    }

private:
    std::vector<std::pair<ListenerId, Listener>> listeners_;
    ListenerId next_id_ = 1;
};

}  // namespace engine
