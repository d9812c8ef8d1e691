#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Sprite.h"
#include "player/Cosmetics.h"

#include <cstdint>
#include <string>

namespace updraft {

class Button;
class GameObject;
class Image;
class Text;

// One tile of the store's grid: the item's picture on a background that tells its state (for
// sale with its price, owned, selected). A tap selects an owned item at once and offers one for
// sale, when it can be afforded, through the confirmation panel.
class GridStoreRowTemplate : public Component {
public:
    static constexpr Vec2 ownedPictureSize{160, 160};
    static constexpr Vec2 selectedPictureSize{220, 220};

    Image* item = nullptr;
    Sprite selectedSprite;
    Sprite ownedSprite;
    Sprite forsaleSprite;
    Button* background = nullptr; // its target graphic shows the background picture
    Text* priceText = nullptr;
    GameObject* coinsPanel = nullptr;
    bool owned = false;
    Skins skin = Skins::MainSkin;
    Trails trail = Trails::MainTrail;
    ColorSets color = ColorSets::MainColor;
    bool isSkin = false;
    bool isTrail = false;
    bool isColor = false;

    // `image` is the store picture's asset name.
    void init(const std::string& image, Skins id, int32_t price, bool isOwned, bool selected);
    void init(const std::string& image, Trails id, int32_t price, bool isOwned, bool selected);
    void init(const std::string& image, ColorSets id, int32_t price, bool isOwned, bool selected);
    void setDisplayInfo(const std::string& image, int32_t price, bool isOwned, bool selected);
    // The owned look.
    void itemBought();
    // The selected look, and the item becomes the current choice.
    void itemSelected();
    // Bound to the tile's button.
    void buttonClick();
    void buy();

private:
    void showPicture(const std::string& image);
    void showBackground(const Sprite& sprite);
    void sizePicture(Vec2 size);
};

} // namespace updraft
