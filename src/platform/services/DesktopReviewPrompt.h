#pragma once

#include "platform/services/LinkOpener.h"
#include "platform/services/ReviewPrompt.h"

namespace updraft {

// The desktop has no review prompt of its own: it opens the game's store page, the setting
// "review_url", with the link opener (so only an http or https link opens).
class DesktopReviewPrompt final : public ReviewPrompt {
public:
    explicit DesktopReviewPrompt(LinkOpener& links) : links(links) {}
    void requestReview() override;

private:
    LinkOpener& links;
};

} // namespace updraft
