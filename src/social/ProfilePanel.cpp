/*
 * Builds the profile panel and the rename box in code and hands their labels, bar, buttons and
 * input field to a ProfileManager on the panel. The texts set here are placeholders; the manager
 * writes the real values when it starts. Clicks on SAVE go through the manager to the rename,
 * while opening and closing the box are small listeners on the box itself. The manager keeps plain
 * pointers to these objects, so a part removed from the layout must also be taken out of its
 * wiring.
 */
#include "ProfilePanel.h"

#include "ProfileManager.h"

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

// Shared by both cards. The statistic rows inside them are 100 narrower, 820 wide, which leaves 50
// at each side.
constexpr float cardWidth = 920;
constexpr Color mutedWhite{0.96f, 0.97f, 1, 0.7f};
constexpr float rowHeight = 100;
// The blocks stack down from the top: the card from 150 to 700, the week card from 715 to 1085 and
// the rename button from 1100 to 1210, with 20 to spare. A taller block means moving those below
// it and raising this height.
constexpr float profileHeight = 1230;

// Builds a row with its caption at the left and its value at the right, and returns the value. The
// "0" stays until the profile has something to show. A null tag leaves the caption untagged, for a
// caller that sets the text itself.
Text& statistic(Transform& card, const char* name, float y, const char* caption, const char* tag) {
    auto& row = element(name, card, {0.5f, 1}, {0, y}, {cardWidth - 100, rowHeight});
    roundedPanel(row, Color{1, 1, 1, 0.07f}, 30).raycastTarget = false;
    Text& text = label(element("Caption", row.transform(), {0, 0.5f}, {36, 0}, {520, 80}), caption, 42, mutedWhite,
                       FontFace::Text, TextAnchor::MiddleLeft);
    // One line, shrunk to fit: some languages say it at twice the length.
    text.wrap = false;
    // The caption starts at 42 and may shrink to 26 before it no longer fits its 520 units.
    text.bestFit = true;
    text.minSize = 26;
    if (tag) tagged(text, tag);
    return label(element("Value", row.transform(), {1, 0.5f}, {-36, 0}, {260, 90}), "0", 60, Color::white(),
                 FontFace::TitleHeavy, TextAnchor::MiddleRight);
}

// The caption of a statistic row.
Text* captionOf(Text& value) {
    // Goes from the value up to its row and down to the child that statistic() names "Caption";
    // the two names must stay the same. The result is null when there is no such child.
    Transform* caption = value.transform().parent()->find("Caption");
    return caption ? caption->gameObject().getComponent<Text>() : nullptr;
}

// The week's mission card: its heading with the multiplier of the step reached, the rows counted
// this week, the rows to the next step and a bar that fills towards it.
void buildWeekCard(Transform& root, ProfileManager& manager) {
    auto& card = element("WeekCard", root, {0.5f, 1}, {0, -715}, {cardWidth, 370});
    roundedPanel(card, Color{panelBlue.r, panelBlue.g, panelBlue.b, 0.94f}, 60);
    Transform& c = card.transform();
    tagged(label(element("Title", c, {0, 1}, {50, -26}, {560, 76}), "WEEKLY MISSION", 48, gemCyan, FontFace::TitleHeavy,
                 TextAnchor::MiddleLeft),
           "profile.week.title");
    auto& step = element("Step", c, {1, 1}, {-40, -24}, {190, 80});
    roundedPanel(step, gemCyan, 40).raycastTarget = false;
    manager.weekMultiplier = &label(stretched("Text", step.transform(), 8), "", 48, navy, FontFace::TitleHeavy);
    // Left visible here: showMissions hides the badge first and shows it again once the first step
    // is reached.
    manager.weekStep = &step;
    manager.weekRows = &statistic(c, "WeekRows", -106, "ROWS THIS WEEK", "profile.week.rows");
    manager.nextStepRows = &statistic(c, "NextStep", -212, "ROWS TO NEXT STEP", nullptr);
    // The profile sets this caption itself: it reads otherwise once every step is reached.
    manager.nextStepCaption = captionOf(*manager.nextStepRows);
    // A bar that reads as one even while it is empty: its own row under the rows, clear of them.
    auto& track = element("Progress", c, {0.5f, 0}, {0, 20}, {cardWidth - 100, 20});
    // The track spans 20 to 40 above the card's bottom, so 330 to 350 below its top. The second
    // row ends at 312, which leaves 18 between them.
    roundedPanel(track, Color{1, 1, 1, 0.18f}, 10).raycastTarget = false;
    Image& fill = roundedPanel(stretched("Fill", track.transform()), gemCyan, 10);
    fill.raycastTarget = false;
    // Filled mode lets fillAmount, from 0 to 1, decide how much of the width is drawn. The fill
    // keeps the track's full size throughout.
    fill.type = Image::Type::Filled;
    fill.fillMethod = Image::FillMethod::Horizontal;
    fill.fillAmount = 0;
    manager.nextStepBar = &fill;
}

} // namespace

// Only lays the card out. No click is bound, so the caller must connect SAVE through the object it
// gets in saveButton.
InputField& buildRenameCard(Transform& parent, GameObject*& saveButton) {
    auto& card = element("RenameCard", parent, {0.5f, 0.5f}, {0, 0}, {920, 760});
    roundedPanel(card, Color::white(), 60);
    Transform& root = card.transform();
    tagged(label(element("Title", root, {0.5f, 1}, {0, -70}, {800, 110}), "NEW NAME", 80, navy, FontFace::TitleHeavy),
           "rename.title");
    tagged(label(element("Hint", root, {0.5f, 1}, {0, -190}, {780, 120}),
                 "Your name shows on the leaderboards. You can change it once.", 38, Color{0, 0.055f, 0.25f, 0.6f}),
           "rename.hint");
    auto& field = element("NameField", root, {0.5f, 1}, {0, -320}, {780, 130});
    InputField& input = nameField(field);
    saveButton = &tagged(button(root, "SaveButton", {0.5f, 0}, {0, 70}, {560, 150}, "SAVE", warmOrange), "common.save")
                      .gameObject();
    return input;
}

ProfileManager& buildProfilePanel(Transform& parent) {
    // Laid out for the shortest screen (3:4), where the panel is about 1230 units tall, and
    // centred in the taller ones instead of leaving their lower part empty.
    auto& panel = element("ProfilePanel", parent, {0.5f, 0.5f}, {0, 0}, {0, profileHeight});
    auto* panelRect = panel.getComponent<RectTransform>();
    // Anchors at both sides with a width delta of 0 make the panel as wide as its parent. Both
    // vertical anchors sit at the middle, so the height stays at profileHeight.
    panelRect->setAnchors({0, 0.5f}, {1, 0.5f});
    panelRect->setSizeDelta({0, profileHeight});
    auto& manager = panel.addComponent<ProfileManager>();
    Transform& root = panel.transform();
    tagged(label(element("Title", root, {0.5f, 1}, {0, -28}, {1000, 110}), "PROFILE", 88, Color::white(),
                 FontFace::TitleHeavy),
           "profile.title");

    auto& card = element("Card", root, {0.5f, 1}, {0, -150}, {cardWidth, 550});
    roundedPanel(card, Color{panelBlue.r, panelBlue.g, panelBlue.b, 0.94f}, 60);
    Transform& c = card.transform();
    auto& badge = element("Badge", c, {0, 1}, {50, -30}, {140, 140});
    roundedPanel(badge, gemCyan, 70).raycastTarget = false;
    auto& gem = element("Gem", badge.transform(), {0.5f, 0.5f}, {0, 0}, {80, 80}).addComponent<Image>();
    gem.sprite = Sprite::load("art/ui/gem.png");
    gem.preserveAspect = true;
    gem.color = navy;
    gem.raycastTarget = false;
    Text& name = label(element("Name", c, {0, 1}, {220, -36}, {cardWidth - 270, 130}), "Player", 72, Color::white(),
                       FontFace::TitleHeavy, TextAnchor::MiddleLeft);
    // A long name shrinks from 72 down to 40 to fit the 650 units right of the badge.
    name.bestFit = true;
    name.minSize = 40;
    manager.playerName = &name;
    manager.numberOfGamesPlayed = &statistic(c, "GamesPlayed", -195, "GAMES PLAYED", "profile.gamesPlayed");
    manager.Highscore = &statistic(c, "BestScore", -305, "BEST SCORE", "profile.bestScore");
    manager.rows = &statistic(c, "RowsPassed", -415, "ROWS PASSED", "profile.rowsPassed");
    buildWeekCard(root, manager);

    Button& changeName =
        tagged(button(root, "ChangeNameButton", {0.5f, 1}, {0, -1100}, {560, 110}, "CHANGE NAME", gemCyan, navy),
               "profile.changeName");
    // The manager destroys this button once the rename is used, so nothing else should keep a
    // pointer to it.
    manager.changeNameButton = &changeName;

    // The rename box over the whole panel.
    auto& box = stretched("ChangeNamePanel", parent);
    roundedPanel(box, Color{navy.r, navy.g, navy.b, 0.85f}, 0);
    GameObject* save = nullptr;
    manager.inputName = &buildRenameCard(box.transform(), save);
    // The listener refers to the manager on the panel, which must therefore live as long as this
    // button can be pressed.
    save->getComponent<Button>()->onClick.addListener([&manager] { manager.saveName(); });
    Button& cancel = tagged(
        button(box.transform(), "CancelButton", {0.5f, 0.5f}, {0, -470}, {360, 110}, "CANCEL", Color{1, 1, 1, 0.15f}),
        "common.cancel");
    // Only hides the box: the typed text stays in the field and is there when the box opens again.
    cancel.onClick.addListener([&box] { box.setActive(false); });
    box.setActive(false);
    changeName.onClick.addListener([&box] { box.setActive(true); });
    // Capturing box by reference names the object itself, not the local name, so these listeners
    // still work after this function returns, for as long as the box exists.
    manager.closeChangeName = [&box] { box.setActive(false); };
    return manager;
}

} // namespace updraft
