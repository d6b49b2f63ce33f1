#pragma once
// What a component implements (besides Component) to hear about trigger overlaps. Every
// active and enabled listener on either object of an overlapping pair is called, the
// colliders' own objects included; `other` is the collider of the other object.
//
// Calls come after the physics step, never inside it, so a listener may enable, disable
// or destroy colliders and objects (its own included). An enter is always followed by
// exactly one exit for the same pair (at the step that ends the overlap, or when one of
// the two colliders is disabled or destroyed); an overlap that ends before its enter was
// delivered sends neither.

namespace engine {

class Collider2D;

class TriggerListener {
public:
    virtual void OnTriggerEnter2D(Collider2D& other) { (void)other; }
    virtual void OnTriggerExit2D(Collider2D& other) { (void)other; }

protected:
    ~TriggerListener() = default;
};

}  // namespace engine
