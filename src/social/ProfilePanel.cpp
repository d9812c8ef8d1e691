#include "ProfilePanel.h"

#include "ProfileManager.h"

#include "boot/PlayerName.h"
#include "interface/UiBuild.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace updraft {

using namespace ui;

namespace {

constexpr Vec2 cardSize{920, 870};
constexpr Color mutedWhite{0.96f, 0.97f, 1, 0.7f};

Text& statistic(Transform& card, const char* name, float y, const char* caption) {
    auto& row = element(name, card, {0.5f, 1}, {0, y}, {cardSize.x - 100, 120});
    roundedPanel(row, Color{1, 1, 1, 0.07f}, 30).raycastTarget = false;
    label(element("Caption", row.transform(), {0, 0.5f}, {36, 0}, {480, 80}), caption, 44, mutedWhite, FontFace::Text,
          TextAnchor::MiddleLeft);
    return label(element("Value", row.transform(), {1, 0.5f}, {-36, 0}, {320, 90}), "0", 64, Color::white(),
                 FontFace::TitleHeavy, TextAnchor::MiddleRight);
}

} // namespace

InputField& buildRenameCard(Transform& parent, GameObject*& saveButton) {
    auto& card = element("RenameCard", parent, {0.5f, 0.5f}, {0, 0}, {920, 760});
    roundedPanel(card, Color::white(), 60);
    Transform& root = card.transform();
    label(element("Title", root, {0.5f, 1}, {0, -70}, {800, 110}), "NEW NAME", 80, navy, FontFace::TitleHeavy);
    label(element("Hint", root, {0.5f, 1}, {0, -190}, {780, 120}),
          "Your name shows on the leaderboards. You can change it once.", 38, Color{0, 0.055f, 0.25f, 0.6f});
    auto& field = element("NameField", root, {0.5f, 1}, {0, -320}, {780, 130});
    auto& frame = roundedPanel(field, Color::fromHex(0xE3EAF7), 36);
    auto& input = field.addComponent<InputField>();
    input.targetGraphic = &frame;
    input.characterLimit = static_cast<int>(PlayerName::maxCharacters);
    input.placeholder = &label(stretched("Placeholder", field.transform(), 36), "Your name", 46,
                               Color{0, 0.055f, 0.25f, 0.4f}, FontFace::Text, TextAnchor::MiddleLeft);
    input.textComponent =
        &label(stretched("Text", field.transform(), 36), "", 46, navy, FontFace::TextBold, TextAnchor::MiddleLeft);
    saveButton = &button(root, "SaveButton", {0.5f, 0}, {0, 70}, {560, 150}, "SAVE", warmOrange).gameObject();
    return input;
}

ProfileManager& buildProfilePanel(Transform& parent) {
    auto& panel = stretched("ProfilePanel", parent);
    auto& manager = panel.addComponent<ProfileManager>();
    Transform& root = panel.transform();
    label(element("Title", root, {0.5f, 1}, {0, -70}, {1000, 130}), "PROFILE", 100, Color::white(),
          FontFace::TitleHeavy);

    auto& card = element("Card", root, {0.5f, 1}, {0, -240}, cardSize);
    roundedPanel(card, Color{panelBlue.r, panelBlue.g, panelBlue.b, 0.94f}, 60);
    Transform& c = card.transform();
    auto& badge = element("Badge", c, {0.5f, 1}, {0, -60}, {200, 200});
    roundedPanel(badge, gemCyan, 100).raycastTarget = false;
    auto& gem = element("Gem", badge.transform(), {0.5f, 0.5f}, {0, 0}, {110, 110}).addComponent<Image>();
    gem.sprite = Sprite::load("art/ui/gem.png");
    gem.preserveAspect = true;
    gem.color = navy;
    gem.raycastTarget = false;
    manager.playerName = &label(element("Name", c, {0.5f, 1}, {0, -290}, {cardSize.x - 80, 110}), "Player", 76,
                                Color::white(), FontFace::TitleHeavy);
    manager.numberOfGamesPlayed = &statistic(c, "GamesPlayed", -420, "GAMES PLAYED");
    manager.Highscore = &statistic(c, "BestScore", -555, "BEST SCORE");
    manager.rows = &statistic(c, "RowsPassed", -690, "ROWS PASSED");

    Button& changeName =
        button(root, "ChangeNameButton", {0.5f, 1}, {0, -1150}, {560, 140}, "CHANGE NAME", gemCyan, navy);
    manager.changeNameButton = &changeName;

    // The rename box over the whole panel.
    auto& box = stretched("ChangeNamePanel", root);
    roundedPanel(box, Color{navy.r, navy.g, navy.b, 0.85f}, 0);
    GameObject* save = nullptr;
    manager.inputName = &buildRenameCard(box.transform(), save);
    save->getComponent<Button>()->onClick.addListener([&manager] { manager.saveName(); });
    Button& cancel =
        button(box.transform(), "CancelButton", {0.5f, 0.5f}, {0, -470}, {360, 110}, "CANCEL", Color{1, 1, 1, 0.15f});
    cancel.onClick.addListener([&box] { box.setActive(false); });
    box.setActive(false);
    changeName.onClick.addListener([&box] { box.setActive(true); });
    manager.closeChangeName = [&box] { box.setActive(false); };
    return manager;
}

} // namespace updraft
