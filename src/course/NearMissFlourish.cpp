/*
 * Plays the visual effect of a near miss. play() emits the sparks, starts the word tweens and sets
 * ringAge to 0; update() then grows and fades the ring from that age until it switches the ring
 * off.
 */
#include "NearMissFlourish.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/tween/Tween.h"

#include <algorithm>

namespace updraft {

void NearMissFlourish::play() {
    if (sparks) sparks->emit(sparkCount);
    for (Ref<GameObject>& word : punched) {
        if (!word) continue;
        Transform& t = word->transform();
        // A tween left from an earlier play would go on writing the scale and spoil the new punch.
        Tween::killAll(t);
        t.setLocalScale({punchScale, punchScale, 1});
        Tween::scaleTo(t, {1, 1, 1}, punchSeconds);
    }
    if (ring) {
        ring->setActive(true);
        ringAge = 0;
        ring->transform().setLocalScale({ringStartScale, ringStartScale, 1});
    }
}

bool NearMissFlourish::isRingShowing() const { return ring && ring->activeSelf() && ringAge >= 0; }

void NearMissFlourish::update() {
    if (ringAge < 0 || !ring) return;
    ringAge += static_cast<float>(Time::deltaTime());
    float t = std::min(1.0f, ringAge / ringSeconds);
    // Fast at first, then slowing: at t 0.5 this is 0.75, so the scale is already 0.7 + 1.9 x 0.75
    // = 2.125.
    float eased = 1 - (1 - t) * (1 - t);
    float scale = ringStartScale + (ringEndScale - ringStartScale) * eased;
    ring->transform().setLocalScale({scale, scale, 1});
    if (auto* sprite = ring->getComponent<SpriteRenderer>()) {
        Color c = sprite->color();
        c.a = 1 - t;
        sprite->setColor(c);
    }
    if (t >= 1) {
        ring->setActive(false);
        ringAge = -1;
    }
}

} // namespace updraft
