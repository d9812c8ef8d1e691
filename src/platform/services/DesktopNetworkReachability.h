#pragma once

#include "platform/services/NetworkReachability.h"

#include <chrono>
#include <string>
#include <vector>

namespace updraft {

// Reachability from this machine's network interfaces: an interface other than loopback that
// is up and has an address is the local network; one that only mobile broadband interfaces
// ("wwan*", "ppp*", "rmnet*") give is carrier data. The setting "network_reachability" = "none"
// forces no network (tests, offline play); "auto" (the default) reads the interfaces, at most
// once a second.
class DesktopNetworkReachability final : public NetworkReachability {
public:
    struct Interface {
        std::string name;
        bool isUp = false;
        bool isLoopback = false;
        bool hasAddress = false; // an IPv4 or IPv6 address
    };

    Reachability reachability() const override;

    // The rule above over a list of interfaces.
    static Reachability classify(const std::vector<Interface>& interfaces);
    // This machine's interfaces now, one entry per interface and address family.
    static std::vector<Interface> machineInterfaces();

private:
    mutable std::chrono::steady_clock::time_point checkedAt{};
    mutable bool checked = false;
    mutable Reachability last = Reachability::None;
};

} // namespace updraft
