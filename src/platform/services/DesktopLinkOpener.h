#pragma once

#include "platform/services/LinkOpener.h"
#include "platform/services/ProcessLauncher.h"

namespace updraft {

// Opens http and https links with the desktop's opener, xdg-open found on PATH and run without
// a shell. Every other link (another scheme, spaces or control characters, no host) is
// refused with a log line. A link that is empty, refused, or that the opener fails to open
// also posts a player notice (PlayerNotices), which the game shows on screen.
class DesktopLinkOpener final : public LinkOpener {
public:
    static constexpr std::string_view missingNotice = "This link is not available yet.";
    static constexpr std::string_view failedNotice = "The link could not be opened: no web browser answered.";

    explicit DesktopLinkOpener(ProcessLauncher& launcher) : launcher(launcher) {}
    bool openLink(std::string_view url) override;

    // The rule above, without opening anything.
    static bool isOpenable(std::string_view url);

private:
    ProcessLauncher& launcher;
};

} // namespace updraft
