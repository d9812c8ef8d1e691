#pragma once

#include "crosspromo/PromoRecords.h"

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/video/VideoPlayer.h"

#include <memory>

namespace updraft {

class CanvasGroup;
class Image;
class Material;
class RectTransform;
class Text;

// The single-game banner: a card that plays a promoted game's clip over its preview picture
// and opens the game's store page when tapped. It grows in when shown and shrinks away when
// hidden, and its clip fades in over the preview once it plays ("_Blend" of videoMaterial,
// 5 a second), all in real time so a frozen menu still moves it. While a modal prompt is shown
// (UiSystem::modalShown) the card steps aside: unseen and deaf, until the prompt closes.
// TarvoCrossPromo drives it.
class TarvoCrossPromo_Single : public Component {
public:
    static constexpr float blendPerSecond = 5;

    // Scene references.
    RectTransform* rootRect = nullptr;
    std::shared_ptr<Material> videoMaterial; // "_Preview": the preview; its texture: the clip
    Text* nameLabel = nullptr;
    Image* iconImage = nullptr;
    CanvasGroup* group = nullptr; // the card's fade, which hides it while a modal prompt is shown

    VideoPlayer videoPlayer;
    PromoGameData promoGame;
    float transitionDuration = 0;
    float transitionTimer = 0;
    bool isActive = false;
    bool clicked = false;

    // Puts the game on the card and starts growing it at its place: `offsetFromScreenCenter`
    // (canvas units), turned by `rotation` degrees.
    void ShowSingleGameElement(const PromoGameData& game, Vec2 offsetFromScreenCenter, float rotation,
                               float transitionTime);
    // Starts shrinking the card; at the end it hides and its clip stops.
    void hideElement(float transitionTime);
    bool needsFrames() const { return isActive || transitionTimer > 0; }
    // Once a frame, by TarvoCrossPromo.
    void advance(double realSeconds);
    // Bound to the card.
    void onClick();

private:
    void finishHiding();
    void stepAsideForPrompts();
    bool failureReported = false;
};

} // namespace updraft
