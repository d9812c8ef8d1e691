/*
 * Resets the clouds still present, passing over empty references.
 */
#include "parallax.h"

namespace updraft {

void parallax::resetClouds() {
    for (const Ref<Cloud>& cloud : clouds)
        if (cloud) cloud->reset();
}

} // namespace updraft
