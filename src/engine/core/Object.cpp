#include "engine/core/Object.h"

#include <vector>

#include "engine/core/Prefetch.h"

namespace engine {
namespace {

// What a lookup reads: 16 bytes, so the table of a large scene stays in cache.
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

// Type and name of the last object that lived in a slot, for messages; only written when
// an object goes and read when one is described. The type is a static string, so a short
// name needs no allocation when an object goes.
struct Tomb {
    const char* type = nullptr;
    std::string name;
};

struct Table {
    std::vector<Slot> slots{Slot{}};  // slot 0 is never handed out
    std::vector<Tomb> tombs{Tomb{}};  // beside slots, index for index
    std::vector<uint32_t> free_slots;
};

Table& TheTable() {
    static Table table;
    return table;
}

constexpr uint32_t kMaxGeneration = 1u << 21;

uint32_t IndexOf(ObjectId id) {
    return static_cast<uint32_t>(id & 0xffffffffu);
}
uint32_t GenerationOf(ObjectId id) {
    return static_cast<uint32_t>(id >> 32);
}

}  // namespace

Object::Object() : id_(ObjectTable::Register(this)) {}

Object::~Object() {
    if (!retired_) {
        ObjectTable::Unregister(id_, nullptr, {});
    }
}

void Object::Retire() {
    if (!retired_) {
        retired_ = true;
        ObjectTable::Unregister(id_, TypeName(), DisplayName());
    }
}

ObjectId ObjectTable::Register(Object* object) {
    Table& t = TheTable();
    uint32_t index;
    if (!t.free_slots.empty()) {
        index = t.free_slots.back();
        t.free_slots.pop_back();
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.emplace_back();
        t.tombs.emplace_back();
    }
    Slot& slot = t.slots[index];
    slot.object = object;
    return (static_cast<ObjectId>(slot.generation) << 32) | index;
}

void ObjectTable::Unregister(ObjectId id, const char* type, const std::string& name) {
    Table& t = TheTable();
    uint32_t index = IndexOf(id);
    if (index == 0 || index >= t.slots.size()) {
        return;
    }
    Slot& slot = t.slots[index];
    if (slot.generation != GenerationOf(id) || slot.object == nullptr) {
        return;
    }
    slot.object = nullptr;
    Tomb& tomb = t.tombs[index];
    tomb.type = type;
    tomb.name = name;
    ++slot.generation;
    // Scripts see ids as Lua numbers, exact only below 2^53: a slot whose generation
    // would pass 2^21 is retired instead of reused.
    if (slot.generation < kMaxGeneration) {
        t.free_slots.push_back(index);
    }
}

Object* ObjectTable::Resolve(ObjectId id) {
    Table& t = TheTable();
    uint32_t index = IndexOf(id);
    if (index == 0 || index >= t.slots.size()) {
        return nullptr;
    }
    const Slot& slot = t.slots[index];
    return slot.generation == GenerationOf(id) ? slot.object : nullptr;
}

void ObjectTable::Prefetch(ObjectId id) {
    Table& t = TheTable();
    uint32_t index = IndexOf(id);
    if (index < t.slots.size()) {
        engine::Prefetch(&t.slots[index]);
    }
}

std::string ObjectTable::Describe(ObjectId id) {
    Table& t = TheTable();
    uint32_t index = IndexOf(id);
    if (index == 0 || index >= t.slots.size()) {
        return "unknown object";
    }
    const Slot& slot = t.slots[index];
    if (slot.generation == GenerationOf(id) && slot.object) {
        return std::string(slot.object->TypeName()) + " '" + slot.object->DisplayName() + "'";
    }
    // Only the latest occupant's name is kept; an older id is just "destroyed".
    const Tomb& tomb = t.tombs[index];
    if (slot.generation == GenerationOf(id) + 1 && tomb.type) {
        return std::string(tomb.type) + " '" + tomb.name + "'";
    }
    return "destroyed object";
}

}  // namespace engine
