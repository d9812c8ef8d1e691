/*
 * Screens a link as plain text, then passes it to the launcher as a single argument. Failures
 * found during the call return false; a non-zero exit status is reported only by the callback's
 * log line and notice.
 */
#include "DesktopLinkOpener.h"

#include "platform/core/Log.h"
#include "platform/io/PlayerNotices.h"

#include <string>

namespace updraft {

bool DesktopLinkOpener::isOpenable(std::string_view url) {
    std::string_view rest;
    for (std::string_view scheme : {"http://", "https://"})
        if (url.size() > scheme.size() && url.substr(0, scheme.size()) == scheme) rest = url.substr(scheme.size());
    if (rest.empty() || rest.front() == '/') return false;
    for (char c : url) {
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and
        // refused as control characters.
        auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) return false;
    }
    return true;
}

// A link the player tapped that goes nowhere says so on screen, not only in the log.
bool DesktopLinkOpener::openLink(std::string_view url) {
    if (url.empty()) {
        logLine("links: no link is set for this button");
        PlayerNotices::post(std::string(missingNotice), NoticeKind::Failed, "notice.linkMissing");
        return false;
    }
    if (!isOpenable(url)) {
        logLine("links: refused to open \"" + std::string(url) + "\" (only http and https links open)");
        PlayerNotices::post(std::string(failedNotice), NoticeKind::Failed, "notice.linkFailed");
        return false;
    }
    std::string link(url);
    // The callback holds its own copy of link, so it does not depend on the caller's url.
    std::string error = launcher.launch({"xdg-open", link}, [link](int exitStatus) {
        if (exitStatus == 0) return;
        logLine("links: xdg-open could not open " + link);
        PlayerNotices::post(std::string(failedNotice), NoticeKind::Failed, "notice.linkFailed");
    });
    if (!error.empty()) {
        logLine("links: cannot open " + link + ": " + error);
        PlayerNotices::post(std::string(failedNotice), NoticeKind::Failed, "notice.linkFailed");
        return false;
    }
    return true;
}

} // namespace updraft
