#include "GUIStoreManager.h"

#include "store/ConfirmationPanel.h"
#include "store/GemBurst.h"
#include "store/GridContent.h"

#include "interface/RadioGroup.h"
#include "menu/UiManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "player/CurrencyManager.h"
#include "run/CanvasScript.h"
#include "run/GameManager.h"

#include <stdexcept>
#include <string>

namespace updraft {

namespace {
int32_t currentBalance() {
    if (!CurrencyManager::Instance) throw std::logic_error("store: there is no gem balance");
    return CurrencyManager::Instance->getGems();
}
} // namespace

void GUIStoreManager::start() {
    setGems(currentBalance());
    setProfile();
}

void GUIStoreManager::open() {
    showMenuLayer(false);
    gameObject().setActive(true);
}

void GUIStoreManager::close() {
    hideConfirmationPanel();
    gameObject().setActive(false);
    showMenuLayer(true);
}

void GUIStoreManager::showMenuLayer(bool shown) {
    // The start screen's labels would show through the store's sky; the store has its own balance.
    GameManager* game = GameManager::Instance;
    if (!game) return;
    if (game->canvas) game->canvas->gameObject().setActive(shown);
    if (game->GUICanvas) game->GUICanvas->setActive(shown);
}

void GUIStoreManager::showGrid() {
    if (!gridContent) throw std::logic_error("store: the screen has no grid");
    gridContent->gameObject().setActive(true);
}

void GUIStoreManager::setProfile() {
    showGrid();
    gridContent->initSkin();
    if (radioGroup) radioGroup->activate(profile);
}

void GUIStoreManager::setStar() {
    showGrid();
    gridContent->initTrail();
    if (radioGroup) radioGroup->activate(star);
}

void GUIStoreManager::setHeart() {
    showGrid();
    gridContent->initColor();
    if (radioGroup) radioGroup->activate(heart);
}

void GUIStoreManager::setAchievement() {
    showGrid();
    gridContent->initShape();
    if (radioGroup) radioGroup->activate(achievement);
}

void GUIStoreManager::setGems(int32_t balance) {
    if (gems) gems->setText(gemSpritePrefix + std::to_string(balance));
    // The menu's balance pill; the run's gem counter counts the next run's gems, not the balance.
    if (UiManager::Instance) UiManager::Instance->setCoinText(currentBalance());
}

void GUIStoreManager::particleAction() {
    if (!particleSystemGem) return;
    // The burst lives on the store's own canvas, so the touch point is turned into that
    // canvas's units rather than into the world, where the store would cover it.
    Vec2 screen = Input::pointerPosition();
    auto* canvas = particleSystemGem->gameObject().getComponentInParent<Canvas>();
    float scale = canvas && canvas->scaleFactor() > 0 ? canvas->scaleFactor() : 1.0f;
    if (auto* rect = particleSystemGem->getComponent<RectTransform>()) rect->setAnchoredPosition(screen / scale);
    particleSystemGem->play();
}

void GUIStoreManager::showConfirmationPanel(const Sprite& icon, const std::string& price,
                                            std::function<void()> purchase) {
    if (confirmationCover) confirmationCover->setActive(true);
    if (confirmationPanel) confirmationPanel->setInfo(icon, price, std::move(purchase));
}

void GUIStoreManager::hideConfirmationPanel() {
    if (confirmationCover) confirmationCover->setActive(false);
    setGems(currentBalance());
}

} // namespace updraft
