#pragma once

#include "platform/core/Random.h"

#include <vector>

namespace updraft {

// A uniformly drawn element, from the engine's shared generator. Drawing from an empty list is
// a data error: it throws std::out_of_range, which stops the step that met it.
template <class T>
const T& randomElement(const std::vector<T>& list) {
    return list.at(static_cast<size_t>(Random::range(0, static_cast<int>(list.size()))));
}

} // namespace updraft
