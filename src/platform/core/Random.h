#pragma once

#include <cstdint>
#include <random>

namespace updraft {

// The engine's shared random generator. The game never seeds it; tools and tests may, so
// that a bot run can be repeated.
class Random {
public:
    // Uniform in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    static int range(int minInclusive, int maxExclusive);
    // Uniform in [minInclusive, maxInclusive].
    static float range(float minInclusive, float maxInclusive);
    // Uniform in [0, 1].
    static float value();
    static void seed(uint64_t value);
    static std::mt19937_64& generator();
};

} // namespace updraft
