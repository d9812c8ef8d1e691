/*
 * Fills one store tile and carries a tap on it through to the cosmetics catalogue. An init
 * overload stores the item's id and kind flag, then setDisplayInfo applies price and state. A tap
 * enters at buttonClick and goes to itemSelected or to buy, and a confirmed purchase ends in
 * itemBought followed by itemSelected. The kind flags decide which of the three ids the catalogue
 * receives, so they have to be set before either path runs.
 */
#include "GridStoreRowTemplate.h"

#include "store/GUIStoreManager.h"
#include "store/GridContent.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Assets.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "player/SkinManager.h"

#include <stdexcept>

namespace updraft {

namespace {
SkinManager& catalogue() {
    if (!SkinManager::Instance) throw std::logic_error("store: the scene has no cosmetics catalogue");
    return *SkinManager::Instance;
}
} // namespace

// The id and flag go in before setDisplayInfo, because a tile that starts selected calls
// itemSelected from there, and that reads both.
void GridStoreRowTemplate::init(const std::string& image, Skins id, int32_t price, bool isOwned, bool selected) {
    showPicture(image);
    skin = id;
    isSkin = true;
    setDisplayInfo({}, price, isOwned, selected);
}

void GridStoreRowTemplate::init(const std::string& image, Trails id, int32_t price, bool isOwned, bool selected) {
    showPicture(image);
    trail = id;
    isTrail = true;
    setDisplayInfo({}, price, isOwned, selected);
}

void GridStoreRowTemplate::init(const std::string& image, ColorSets id, int32_t price, bool isOwned, bool selected) {
    showPicture(image);
    color = id;
    isColor = true;
    setDisplayInfo({}, price, isOwned, selected);
}

void GridStoreRowTemplate::setDisplayInfo(const std::string&, int32_t price, bool isOwned, bool selected) {
    if (priceText) priceText->setText(std::to_string(price));
    gameObject().setActive(true);
    // The owned look goes first so that the selected one can override it: a tile with both ends
    // with its picture at 220 x 220, not 160 x 160.
    if (isOwned) itemBought();
    if (selected) itemSelected();
}

void GridStoreRowTemplate::itemBought() {
    owned = true;
    showBackground(ownedSprite);
    sizePicture(ownedPictureSize);
    if (coinsPanel) coinsPanel->setActive(false);
}

void GridStoreRowTemplate::itemSelected() {
    // The grid resets the previous tile before this one is painted, so tapping the tile that is
    // already selected still ends with the selected look.
    if (GUIStoreManager::Instance && GUIStoreManager::Instance->gridContent)
        GUIStoreManager::Instance->gridContent->resetSelection(this);
    showBackground(selectedSprite);
    sizePicture(selectedPictureSize);
    if (coinsPanel) coinsPanel->setActive(false);
    if (isSkin)
        catalogue().setCurrenSkin(skin);
    else if (isTrail)
        catalogue().setCurrenTrail(trail);
    else if (isColor)
        catalogue().setCurrenColorSet(color);
}

void GridStoreRowTemplate::buttonClick() {
    if (owned)
        itemSelected();
    else
        buy();
}

void GridStoreRowTemplate::buy() {
    SkinManager& store = catalogue();
    bool affordable = isSkin    ? store.checkCurrency(skin)
                      : isTrail ? store.checkCurrency(trail)
                                : store.checkCurrency(color);
    if (!affordable) return;
    if (!GUIStoreManager::Instance) throw std::logic_error("store: no store screen to confirm the purchase on");
    Sprite picture = item ? item->sprite : Sprite{};
    std::string price = priceText ? priceText->text() : std::string();
    // The callback keeps a plain pointer to this tile, so the tile has to exist until the panel is
    // answered.
    GUIStoreManager::Instance->showConfirmationPanel(picture, price, [this] {
        SkinManager& shop = catalogue();
        bool bought = isSkin    ? shop.purchaseSkin(skin)
                      : isTrail ? shop.purchaseTrail(trail)
                                : shop.purchaseColorSet(color);
        // A refused purchase returns before the panel is hidden and leaves the tile's look
        // unchanged.
        if (!bought) return;
        GUIStoreManager::Instance->particleAction();
        GUIStoreManager::Instance->hideConfirmationPanel();
        itemBought();
        itemSelected();
    });
}

void GridStoreRowTemplate::showPicture(const std::string& image) {
    if (!item) return;
    if (!image.empty() && Assets::exists(image)) {
        item->sprite = Sprite::load(image);
        item->color = Color::white();
        return;
    }
    // A tile stays usable without its picture; the content check names the missing file.
    logLine("store: no picture \"" + image + "\"");
    // Alpha 0 hides the image that has no sprite; a later call that finds its picture sets opaque
    // white again.
    item->sprite = Sprite{};
    item->color = Color{1, 1, 1, 0};
}

void GridStoreRowTemplate::showBackground(const Sprite& sprite) {
    if (!background) return;
    if (auto* image = dynamic_cast<Image*>(background->targetGraphic)) image->sprite = sprite;
}

void GridStoreRowTemplate::sizePicture(Vec2 size) {
    if (!item) return;
    if (auto* rect = item->getComponent<RectTransform>()) {
        rect->setSizeDelta(size);
        // With the price panel gone the picture takes the middle of the tile.
        rect->setAnchoredPosition({0, 0});
    }
}

} // namespace updraft
