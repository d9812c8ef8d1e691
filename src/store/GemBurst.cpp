/*
 * Throws the pieces out from the centre on play() and moves them in update() until the lifetime is
 * over. age drives it: it starts at the full lifetime, so nothing moves before the first play(),
 * and setting it to 0 starts or restarts a burst. flights runs parallel to pieces, one entry for
 * each.
 */
#include "GemBurst.h"

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <cmath>
#include <numbers>

namespace updraft {

void GemBurst::play() {
    flights.assign(pieces.size(), {});
    for (size_t i = 0; i < pieces.size(); ++i) {
        // Evenly round the circle, each a little off its place, mostly upwards.
        float angle = 2 * std::numbers::pi_v<float> * (static_cast<float>(i) + Random::value() * 0.6f) /
                      static_cast<float>(pieces.size());
        // At speed 900 this gives 540 to 900, and the next line adds 315 upwards.
        float strength = speed * (0.6f + 0.4f * Random::value());
        flights[i].velocity = {std::cos(angle) * strength, std::sin(angle) * strength + speed * 0.35f};
        flights[i].spin = (Random::value() - 0.5f) * 720;
        pieces[i]->gameObject().setActive(true);
        if (auto* rect = pieces[i]->getComponent<RectTransform>()) rect->setAnchoredPosition({0, 0});
    }
    age = 0;
}

void GemBurst::update() {
    if (!isPlaying()) return;
    const float dt = static_cast<float>(Time::unscaledDeltaTime());
    age += dt;
    const float life = std::fmin(age / lifetimeSeconds, 1.0f);
    for (size_t i = 0; i < pieces.size() && i < flights.size(); ++i) {
        Image* piece = pieces[i];
        // Asked again because age has just grown: the frame that ends the burst hides the pieces.
        if (!isPlaying()) {
            piece->gameObject().setActive(false);
            continue;
        }
        Flight& flight = flights[i];
        flight.velocity.y -= gravity * dt;
        if (auto* rect = piece->getComponent<RectTransform>()) {
            rect->setAnchoredPosition(rect->anchoredPosition() + flight.velocity * dt);
            piece->transform().setLocalRotation(flight.spin * age);
        }
        float scale = 1.0f - 0.5f * life;
        piece->transform().setLocalScale({scale, scale, 1});
        // Fades slowly at first: halfway through, alpha is still 0.75.
        piece->color.a = 1.0f - life * life;
    }
}

} // namespace updraft
