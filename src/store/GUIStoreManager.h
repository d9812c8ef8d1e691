#pragma once

#include "platform/core/Singleton.h"
#include "platform/render/Sprite.h"

#include <cstdint>
#include <functional>
#include <string>

namespace updraft {

class ConfirmationPanel;
class GameObject;
class GemBurst;
class GridContent;
class RadioButton;
class RadioGroup;
class Text;

// The store screen: the gem balance and four tabs of cosmetics (skins, trails, colour sets,
// shapes), each a grid of tiles. Buying goes through a confirmation panel over a cover and
// ends with a burst of gems at the touch point.
class GUIStoreManager : public SceneSingleton<GUIStoreManager> {
public:
    static constexpr const char* gemSpritePrefix = "<sprite index=0 color=\"#000E3F\"> ";

    RadioGroup* radioGroup = nullptr;
    RadioButton* profile = nullptr;     // the skins tab
    RadioButton* star = nullptr;        // the trails tab
    RadioButton* heart = nullptr;       // the colour-sets tab
    RadioButton* achievement = nullptr; // the shapes tab
    GridContent* gridContent = nullptr;
    Text* gems = nullptr;
    GameObject* confirmationCover = nullptr;
    ConfirmationPanel* confirmationPanel = nullptr;
    GemBurst* particleSystemGem = nullptr;

    // The balance, then the skins tab.
    void start() override;

    // Shows and hides the screen (bound to the shop and close buttons).
    void open();
    void close();

    // Bound to the tab buttons.
    void setProfile();
    void setStar();
    void setHeart();
    void setAchievement();

    // Shows a balance here and refreshes the menu's balance label.
    void setGems(int32_t balance);
    // Plays the gem burst at the pointer.
    void particleAction();
    void showConfirmationPanel(const Sprite& icon, const std::string& price, std::function<void()> purchase);
    void hideConfirmationPanel();

private:
    void showGrid();
    void showMenuLayer(bool shown);
};

} // namespace updraft
