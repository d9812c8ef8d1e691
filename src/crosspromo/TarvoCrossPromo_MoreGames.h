#pragma once

#include "crosspromo/PromoRecords.h"

#include "platform/core/Component.h"

#include <cstdint>
#include <vector>

namespace updraft {

class Button;
class Image;
class CanvasGroup;
class RectTransform;

// The more-games list: every promoted game of the list, a row each with its banner and icon
// (the default pictures "vxp_default_banner" and "vxp_default_icon" until, or unless, the
// game's own are on the device) and its name; a row opens the game's store page. Fades in and
// out in real time; the close button hides it. TarvoCrossPromo drives it.
class TarvoCrossPromo_MoreGames : public Component {
public:
    static constexpr float rowHeight = 470;

    // Scene references.
    RectTransform* content = nullptr; // the scroll view's content, where the rows go
    CanvasGroup* fade = nullptr;
    Button* closeButton = nullptr;

    std::vector<PromoGameData> listedGames;
    float transitionDuration = 0;
    float transitionTimer = 0;
    bool isActive = false;

    void show(const std::vector<PromoGame>& games, float transitionTime);
    void hide(float transitionTime);
    bool needsFrames() const { return isActive || transitionTimer > 0; }
    void advance(double realSeconds);
    // Bound to the rows and the close button.
    void gameClicked(int index);
    void closeClicked();

private:
    void buildRows(const std::vector<PromoGame>& games);

    std::vector<Image*> bannerImages; // of the rows made last, by game
    std::vector<Image*> iconImages;
    uint64_t rowsGeneration = 0;
};

} // namespace updraft
