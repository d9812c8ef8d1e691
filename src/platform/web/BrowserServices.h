#pragma once

#include "platform/services/LinkOpener.h"
#include "platform/services/NetworkReachability.h"

namespace updraft {

// Links open in a new tab of the browser; only http and https links, as on the desktop.
class BrowserLinkOpener final : public LinkOpener {
public:
    bool openLink(std::string_view url) override;
};

// The browser's own view of the network: offline when it says so, carrier data when it reports
// a cellular connection, else a local network. The setting "network_reachability" overrides it
// as on the desktop.
class BrowserNetworkReachability final : public NetworkReachability {
public:
    Reachability reachability() const override;
};

} // namespace updraft
