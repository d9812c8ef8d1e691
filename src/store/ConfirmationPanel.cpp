#include "ConfirmationPanel.h"

#include "store/GUIStoreManager.h"

#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace updraft {

void ConfirmationPanel::setInfo(const Sprite& icon, const std::string& price, std::function<void()> action) {
    if (itemImage) {
        itemImage->sprite = icon;
        itemImage->color = icon ? Color::white() : Color{1, 1, 1, 0};
    }
    if (priceText) priceText->setText(pricePrefix + price);
    purchase = std::move(action);
}

void ConfirmationPanel::confirm() {
    // A copy: the purchase closes the panel, which may be handed a new action meanwhile.
    if (auto action = purchase) action();
}

void ConfirmationPanel::cancel() {
    if (GUIStoreManager::Instance) GUIStoreManager::Instance->hideConfirmationPanel();
}

} // namespace updraft
