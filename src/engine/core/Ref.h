#pragma once
// A weak reference to an object or component: holds only its id and resolves it on
// every use, so a destroyed target reads as null, never as a dangling pointer.

#include "engine/core/Object.h"

namespace engine {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* target) : id_(target ? target->Id() : kNoObject) {}  // NOLINT: implicit by design
    Ref(T& target) : id_(target.Id()) {}                        // NOLINT

    T* Get() const { return id_ ? dynamic_cast<T*>(ObjectTable::Resolve(id_)) : nullptr; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    ObjectId Id() const { return id_; }
    void Reset() { id_ = kNoObject; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.id_ == b.id_; }

private:
    ObjectId id_ = kNoObject;
};

}  // namespace engine
