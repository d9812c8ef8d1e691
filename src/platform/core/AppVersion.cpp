/*
 * Keeps the UPDRAFT_VERSION text in one static string and hands out a reference to it.
 */
#include "AppVersion.h"

namespace updraft {

const std::string& appVersion() {
    static const std::string version = UPDRAFT_VERSION;
    return version;
}

} // namespace updraft
