/*
 * Clones each kind's template a fixed number of times at start, growing the eight lists in place
 * through pointers.
 */
#include "Pool.h"

#include "platform/core/GameObject.h"
#include "platform/core/Prefabs.h"

#include <array>

namespace updraft {

void Pool::start() { setPools(); }

void Pool::setPools() {
    const std::array<std::vector<Ref<GameObject>>*, 8> lists{&planes,   &missiles, &missilesA, &satalite,
                                                             &astronut, &astroid,  &alien,     &alien2};
    for (int round = 0; round < copiesPerKind; ++round) {
        for (std::vector<Ref<GameObject>>* list : lists) {
            // Always copies entry 0, the template, never an earlier copy; at() throws
            // std::out_of_range when a list is empty.
            GameObject& copy = Prefabs::clone(*list->at(0));
            copy.transform().setPosition(position);
            copy.transform().setRotation(0);
            list->emplace_back(copy);
        }
    }
}

} // namespace updraft
