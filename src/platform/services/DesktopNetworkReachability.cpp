/*
 * Works out the kind of network from the machine's interface list, unless a setting forces the
 * answer. The system list is reduced to plain records, which a separate pure function classifies,
 * and the result is cached between calls.
 */
#include "DesktopNetworkReachability.h"

#include "platform/core/Settings.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace updraft {
namespace {

bool isMobileBroadband(const std::string& name) {
    for (const char* prefix : {"wwan", "ppp", "rmnet"})
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

} // namespace

// One usable interface that is not mobile broadband decides at once, whatever the order: wwan0
// with eth0 gives LocalNetwork, wwan0 alone gives CarrierData, an empty list gives None.
Reachability DesktopNetworkReachability::classify(const std::vector<Interface>& interfaces) {
    bool carrier = false;
    for (const Interface& i : interfaces) {
        if (!i.isUp || i.isLoopback || !i.hasAddress) continue;
        if (!isMobileBroadband(i.name)) return Reachability::LocalNetwork;
        carrier = true;
    }
    return carrier ? Reachability::CarrierData : Reachability::None;
}

std::vector<DesktopNetworkReachability::Interface> DesktopNetworkReachability::machineInterfaces() {
    std::vector<Interface> found;
    ifaddrs* list = nullptr;
    // A failure gives an empty list, which classifies as no network.
    if (::getifaddrs(&list) != 0) return found;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        Interface i;
        i.name = entry->ifa_name ? entry->ifa_name : "";
        i.isUp = (entry->ifa_flags & IFF_UP) != 0 && (entry->ifa_flags & IFF_RUNNING) != 0;
        i.isLoopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        // An entry may come without an address, so the pointer is tested before its family is
        // read.
        int family = entry->ifa_addr ? entry->ifa_addr->sa_family : AF_UNSPEC;
        i.hasAddress = family == AF_INET || family == AF_INET6;
        found.push_back(std::move(i));
    }
    ::freeifaddrs(list);
    return found;
}

Reachability DesktopNetworkReachability::reachability() const {
    // Read before the cache, so a changed setting counts from the next call.
    const std::string choice = Settings::instance().get("network_reachability");
    if (choice == "none") return Reachability::None;
    if (choice == "local") return Reachability::LocalNetwork;
    auto now = std::chrono::steady_clock::now();
    // The flag forces the first read, when checkedAt holds no real time yet.
    if (!checked || now - checkedAt >= std::chrono::seconds(1)) {
        last = classify(machineInterfaces());
        checkedAt = now;
        checked = true;
    }
    return last;
}

} // namespace updraft
