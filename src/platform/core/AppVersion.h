#pragma once

#include <string>

namespace updraft {

// The game's version text as the stores show it ("0.1.0"), from the build.
const std::string& appVersion();

} // namespace updraft
