/*
 * Reads the store page from the settings on each request and passes it to the link opener,
 * ignoring the result.
 */
#include "DesktopReviewPrompt.h"

#include "platform/core/Log.h"
#include "platform/core/Settings.h"

namespace updraft {

void DesktopReviewPrompt::requestReview() {
    std::string url = Settings::instance().get("review_url");
    if (url.empty()) {
        logLine("review: no store page set (review_url)");
        return;
    }
    links.openLink(url);
}

} // namespace updraft
