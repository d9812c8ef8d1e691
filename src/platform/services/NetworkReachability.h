#pragma once

namespace updraft {

// How the device reaches the internet, as phones report it.
enum class Reachability { None, CarrierData, LocalNetwork };

// The device's network reachability; asked every frame by some components, so answers are cheap.
class NetworkReachability {
public:
    virtual ~NetworkReachability() = default;
    virtual Reachability reachability() const = 0;
    bool isReachable() const { return reachability() != Reachability::None; }
};

} // namespace updraft
