/*
 * Makes a display name by splitting one random number into an adjective, a noun and a four-digit
 * number.
 */
#include "Names.h"

#include "server/api/Crypto.h"

#include <array>
#include <string_view>

namespace updraft::server {
namespace {

constexpr std::array<std::string_view, 16> adjectives = {"Calm",   "Brave",  "Swift",  "Sunny",  "Lucky",  "Bold",
                                                         "Quiet",  "Bright", "Merry",  "Gentle", "Nimble", "Steady",
                                                         "Daring", "Breezy", "Golden", "Jolly"};
constexpr std::array<std::string_view, 16> nouns = {"Kestrel", "Falcon", "Comet",  "Cloud", "Drifter", "Pilot",
                                                    "Swallow", "Zephyr", "Lark",   "Gust",  "Skylark", "Voyager",
                                                    "Nimbus",  "Heron",  "Glider", "Breeze"};

} // namespace

std::string generatedName() {
    std::string bits = randomHex(4);
    // The number is used up like digits of mixed base: each remainder picks a part and the
    // division removes it. For example 33 gives 33 % 16 = 1 (Brave), then 2 % 16 = 2 (Comet), then
    // 0, so "BraveComet1000".
    unsigned long value = std::stoul(bits, nullptr, 16);
    std::string name(adjectives[value % adjectives.size()]);
    value /= adjectives.size();
    name += nouns[value % nouns.size()];
    value /= nouns.size();
    // The remainder is 0 to 8999, so the result stays within 1000 to 9999.
    name += std::to_string(1000 + value % 9000);
    return name;
}

} // namespace updraft::server
