#pragma once

#include "platform/services/DeviceLanguage.h"

#include <optional>
#include <string>
#include <string_view>

namespace updraft {

// The language of the locale environment: the first set of LC_ALL, LC_MESSAGES and LANG
// ("fr_CA.UTF-8" -> "French"); "C", "POSIX", unset or an unknown language -> "English". The
// setting "language" overrides it with a language name or code; "auto" (the default) reads
// the environment.
class DesktopDeviceLanguage final : public DeviceLanguage {
public:
    std::string systemLanguage() const override;

    // The language name of a locale ("de_DE.UTF-8", "pt", "French"); none when unknown.
    static std::optional<std::string> languageOf(std::string_view locale);
    // The locale the environment names, empty when none.
    static std::string environmentLocale();
};

} // namespace updraft
