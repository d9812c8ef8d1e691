#include "ScenePrinter.h"

#include <cstdio>

namespace updraft {

void ScenePrinter::sceneLoaded(Scene& scene) {
    std::printf("scene %s\n", scene.name().c_str());
    // At once: whoever reads the output follows the run while it goes on.
    std::fflush(stdout);
}

} // namespace updraft
