#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

#include <vector>

namespace updraft {

class GameObject;

// A stock of copies of every obstacle kind, made when the scene starts. Each list's first
// entry is the kind's template; its copies are parked at `position` and appended after it.
class Pool : public Component {
public:
    static constexpr int copiesPerKind = 62; // a list that held its template ends with 63

    std::vector<Ref<GameObject>> planes;
    std::vector<Ref<GameObject>> missiles;
    std::vector<Ref<GameObject>> missilesA;
    std::vector<Ref<GameObject>> satalite;
    std::vector<Ref<GameObject>> astronut;
    std::vector<Ref<GameObject>> astroid;
    std::vector<Ref<GameObject>> alien;
    std::vector<Ref<GameObject>> alien2;
    Vec3 position; // where every copy is parked (world units)

    void start() override;
    // One round per copy, each round adding one copy to every list in field order, so the
    // kinds' copies are made interleaved. A list without a template stops the filling there.
    void setPools();
};

} // namespace updraft
