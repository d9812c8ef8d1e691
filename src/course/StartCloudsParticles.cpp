/*
 * Destroys its own object when the platform reports it invisible.
 */
#include "StartCloudsParticles.h"

#include "platform/core/GameObject.h"

namespace updraft {

void StartCloudsParticles::onBecameInvisible() { destroy(gameObject()); }

} // namespace updraft
