#pragma once

#include "platform/core/Component.h"
#include "platform/render/Sprite.h"

#include <functional>
#include <string>

namespace updraft {

class Image;
class Text;

// Asks the player to confirm a purchase: the item's picture, its price and two buttons.
class ConfirmationPanel : public Component {
public:
    Image* itemImage = nullptr;
    Text* priceText = nullptr;
    std::string pricePrefix; // shown before the price (the gem, as rich text)

    void setInfo(const Sprite& icon, const std::string& price, std::function<void()> action);
    // Bound to the buy button: runs the kept purchase.
    void confirm();
    // Bound to the cancel button: closes the panel, buying nothing.
    void cancel();

private:
    std::function<void()> purchase;
};

} // namespace updraft
