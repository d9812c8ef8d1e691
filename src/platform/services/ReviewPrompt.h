#pragma once

namespace updraft {

// The platform's app-review prompt.
class ReviewPrompt {
public:
    virtual ~ReviewPrompt() = default;
    // Asks the platform to show its review prompt now (it may decide not to).
    virtual void requestReview() = 0;
};

} // namespace updraft
