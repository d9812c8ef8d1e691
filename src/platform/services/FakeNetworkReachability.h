#pragma once

#include "platform/services/NetworkReachability.h"

namespace updraft {

// Reachability for tests: whatever the test sets (the local network unless told otherwise);
// `asked` counts the questions.
class FakeNetworkReachability final : public NetworkReachability {
public:
    Reachability current = Reachability::LocalNetwork;
    mutable int asked = 0;

    Reachability reachability() const override {
        ++asked;
        return current;
    }
};

} // namespace updraft
