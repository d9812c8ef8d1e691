#pragma once

#include "platform/services/DeviceLanguage.h"

#include <string>

namespace updraft {

// The device language for tests: whatever the test sets.
class FakeDeviceLanguage final : public DeviceLanguage {
public:
    std::string language = "English";
    std::string systemLanguage() const override { return language; }
};

} // namespace updraft
