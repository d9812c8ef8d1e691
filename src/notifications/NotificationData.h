#pragma once

#include <string>

namespace updraft {

class ContentNode;

// One reminder's texts, as the player reads them on the lock screen.
struct NotificationData {
    std::string title;
    std::string body;

    // Reads {"title": ..., "body": ...}; both must be non-empty (ContentError otherwise).
    static NotificationData fromContent(const ContentNode& node);
};

} // namespace updraft
