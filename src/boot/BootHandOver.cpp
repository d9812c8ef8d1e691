/*
 * Requests the scene "Game3" by name as soon as it starts.
 */
#include "BootHandOver.h"

#include "platform/core/Scene.h"

namespace updraft {

void BootHandOver::start() { SceneManager::loadScene("Game3"); }

} // namespace updraft
