#pragma once

#include "platform/core/Routine.h"
#include "platform/net/HttpClient.h"

#include <memory>

namespace updraft {

// The handle of one backend request, made only by ServerComponent::send. In flight from
// send until its answer was handled or it was stopped; `completed` is true in both end
// states and the item is never reused.
struct LoadingItem {
    std::shared_ptr<HttpTransfer> www; // the request; cleared when the item is stopped
    RoutineHandle routine;             // the wait for the answer; cleared when stopped
    bool stoppable = true;             // false: the request survives stop and stopAll
    bool completed = false;
    long answerStatus = 0; // the answer's HTTP status once handled; 0 when no answer arrived
};

using LoadingItemPtr = std::shared_ptr<LoadingItem>;

} // namespace updraft
