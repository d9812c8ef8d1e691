/*
 * Opens links and reports the network's state through calls to the browser's page: a link is
 * checked before it reaches the browser and a failure is logged, and a setting can decide
 * reachability.
 */
#include "BrowserServices.h"

#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/services/DesktopLinkOpener.h"
#include "platform/web/BrowserPage.h"

#include <string>

namespace updraft {

bool BrowserLinkOpener::openLink(std::string_view url) {
    if (!DesktopLinkOpener::isOpenable(url)) {
        logLine("links: refused to open \"" + std::string(url) + "\" (only http and https links open)");
        return false;
    }
    if (!openBrowserTab(url)) {
        logLine("links: the browser did not open " + std::string(url));
        return false;
    }
    return true;
}

Reachability BrowserNetworkReachability::reachability() const {
    const std::string choice = Settings::instance().get("network_reachability");
    // These two values settle the answer without asking the browser; any other value falls through
    // to it.
    if (choice == "none") return Reachability::None;
    if (choice == "local") return Reachability::LocalNetwork;
    if (!browserOnline()) return Reachability::None;
    return browserOnCarrierData() ? Reachability::CarrierData : Reachability::LocalNetwork;
}

} // namespace updraft
