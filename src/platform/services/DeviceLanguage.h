#pragma once

#include <string>

namespace updraft {

// The device's system language, as the name language packs use ("English", "French", "German").
class DeviceLanguage {
public:
    virtual ~DeviceLanguage() = default;
    virtual std::string systemLanguage() const = 0;
};

} // namespace updraft
