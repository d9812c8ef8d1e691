#pragma once

#include "platform/services/ReviewPrompt.h"

namespace updraft {

// The review prompt for tests: counts the requests.
class FakeReviewPrompt final : public ReviewPrompt {
public:
    int requests = 0;
    void requestReview() override { ++requests; }
};

} // namespace updraft
