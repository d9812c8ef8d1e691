/*
 * Draws all values from one generator, seeded from std::random_device on first use; after seed, a
 * run repeats only if the draws come in the same order.
 */
#include "Random.h"

namespace updraft {

std::mt19937_64& Random::generator() {
    static std::mt19937_64 engine{std::random_device{}()};
    return engine;
}

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // This distribution includes both ends, hence the -1: range(0, 3) gives 0, 1 or 2.
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(generator());
}

float Random::range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    return std::uniform_real_distribution<float>(minInclusive, maxInclusive)(generator());
}

float Random::value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(generator()); }

void Random::seed(uint64_t value) { generator().seed(value); }

} // namespace updraft
