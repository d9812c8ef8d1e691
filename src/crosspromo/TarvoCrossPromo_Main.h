#pragma once

#include "crosspromo/PromoRecords.h"

#include "platform/core/Component.h"

#include <array>
#include <vector>

namespace updraft {

class Button;
class Image;
class RectTransform;
class Text;

// The drawer: a panel that slides up from the bottom of the screen with up to three promoted
// games (those whose clip is on the device, as GetPromoGames chooses them) and a button to
// the more-games list. A game's button opens its store page. Placed over `overrideRect` when
// the host gave one (SetDrawerOverrideRect). TarvoCrossPromo drives it, in real time.
class TarvoCrossPromo_Main : public Component {
public:
    static constexpr int gameButtons = 3;

    // Scene references.
    RectTransform* panel = nullptr;
    std::array<Button*, gameButtons> buttons{};
    std::array<Image*, gameButtons> icons{};
    std::array<Text*, gameButtons> names{};
    Button* moreGamesButton = nullptr;
    RectTransform* overrideRect = nullptr;

    std::vector<PromoGameData> shownGames;
    float transitionDuration = 0;
    float transitionTimer = 0;
    bool isActive = false;

    void show(const std::vector<PromoGameData>& games, float transitionTime);
    void hide(float transitionTime);
    bool needsFrames() const { return isActive || transitionTimer > 0; }
    void advance(double realSeconds);
    // Bound to the buttons.
    void gameClicked(int index);
    void moreGamesClicked();

private:
    void place(float shown);
};

} // namespace updraft
