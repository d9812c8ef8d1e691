#include "Object.h"

#include <vector>

namespace updraft {
namespace {

// Slot table shared by all objects. Generation 0 is never handed out, so a default Ref is dead.
struct SlotTable {
    std::vector<uint32_t> generations{0};
    std::vector<uint32_t> freeSlots;
    std::vector<bool> inUse{false};
};

SlotTable& table() {
    static SlotTable slots;
    return slots;
}

} // namespace

Object::Object() {
    auto& t = table();
    if (t.freeSlots.empty()) {
        slot = static_cast<uint32_t>(t.generations.size());
        t.generations.push_back(1);
        t.inUse.push_back(true);
    } else {
        slot = t.freeSlots.back();
        t.freeSlots.pop_back();
        t.inUse[slot] = true;
    }
    generation = t.generations[slot];
}

Object::~Object() {
    auto& t = table();
    t.inUse[slot] = false;
    if (++t.generations[slot] == 0) t.generations[slot] = 1;
    t.freeSlots.push_back(slot);
}

bool Object::isAlive(uint32_t slot, uint32_t generation) {
    auto& t = table();
    return slot < t.generations.size() && t.inUse[slot] && t.generations[slot] == generation;
}

} // namespace updraft
