#pragma once
// Base of everything the scene owns (objects and components). Each live object has an
// id in the object table; ids are never reused, so a stale id resolves to nothing.

#include <cstdint>
#include <string>

namespace engine {

// Low 32 bits: slot index; high 32 bits: the slot's generation. 0 is never an id.
using ObjectId = uint64_t;
constexpr ObjectId kNoObject = 0;

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId Id() const { return id_; }
    // The type's name as scripts and error messages see it ("GameObject", "Transform").
    virtual const char* TypeName() const = 0;
    // The name shown in messages: an object's own name, a component's object's name.
    virtual const std::string& DisplayName() const = 0;

    // Takes the object out of the table while its type and name can still be read; the
    // owner calls it just before deleting. Later lookups of the id find nothing.
    void Retire();

private:
    ObjectId id_;
    bool retired_ = false;
};

// The table that resolves ids to live objects. Process-wide, like the engine's own
// instance table: weak handles and script proxies hold only ids and ask it on every use.
class ObjectTable {
public:
    static Object* Resolve(ObjectId id);
    // Starts loading the id's table entry, for a pass that resolves it a little later.
    static void Prefetch(ObjectId id);
    // Type and name of an object, kept after it is gone so messages can still name it.
    static std::string Describe(ObjectId id);

private:
    friend class Object;
    static ObjectId Register(Object* object);
    // `type` null: nothing to name it by ("destroyed object").
    static void Unregister(ObjectId id, const char* type, const std::string& name);
};

}  // namespace engine
