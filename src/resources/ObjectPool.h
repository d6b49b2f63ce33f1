#pragma once
// A store of reusable objects of one type, with an optional action run on every object
// taken out and another run on every object put back. The pool never creates objects;
// its owner creates them, puts them in with Release, and keeps countAll.

#include "engine/log/Log.h"

#include <functional>
#include <memory>
#include <stack>
#include <stdexcept>
#include <utility>

namespace luagame {

template <typename T>
class ObjectPool {
public:
    using Action = std::function<void(T&)>;

    // Either action may be empty.
    explicit ObjectPool(Action actionOnGet = {}, Action actionOnRelease = {})
        : m_ActionOnGet(std::move(actionOnGet)), m_ActionOnRelease(std::move(actionOnRelease)) {}

    // Objects the owner says exist; the pool itself never changes it.
    int countAll = 0;
    int countInactive() const { return static_cast<int>(m_Stack.size()); }
    // Goes negative when more objects are released than countAll says exist.
    int countActive() const { return countAll - countInactive(); }

    // The most recently released object. Throws std::out_of_range on an empty pool.
    std::shared_ptr<T> Get() {
        if (m_Stack.empty()) {
            throw std::out_of_range("ObjectPool::Get() on an empty pool");
        }
        std::shared_ptr<T> element = std::move(m_Stack.top());
        m_Stack.pop();
        if (m_ActionOnGet && element) {
            m_ActionOnGet(*element);
        }
        return element;
    }

    // Puts `element` back. Only a release of the very object on top is caught as double.
    void Release(std::shared_ptr<T> element) {
        if (!m_Stack.empty() && m_Stack.top() == element) {
            engine::Log::Error(
                "Internal error. Trying to destroy object that is already released to pool.");
        }
        if (m_ActionOnRelease && element) {
            m_ActionOnRelease(*element);
        }
        m_Stack.push(std::move(element));
    }

private:
    std::stack<std::shared_ptr<T>> m_Stack;
    Action m_ActionOnGet;
    Action m_ActionOnRelease;
};

}  // namespace luagame
