/*
 * Builds two equal cards in the same spot, one for accepting the terms and one for entering a
 * name, and leaves only the first showing. The link, toggle and continue events go to
 * FirstEntryUiManager, while the name field and save button are handed to FirstEntryManager.
 * Wiring runs both ways: listeners keep a reference to the ui manager, and the managers receive
 * pointers to controls. Text and fields are placed from a card's top edge downward, the main
 * button from its bottom edge.
 */
#include "FirstEntry.h"

#include "boot/FirstEntryManager.h"
#include "boot/FirstEntryUiManager.h"
#include "interface/UiBuild.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "run/PlayerNoticeBanner.h"

namespace updraft {

using namespace ui;

namespace {

// The splash's sky, so the step from the splash to this scene shows no other colour.
constexpr Color sky = Color::fromHex(0x3FA9F5);
constexpr Color skyHigh = Color::fromHex(0x2A7FD4);
// Translucent, so the white card lightens it: blended at 0.7 it comes out near (0.30, 0.34, 0.48),
// softer than the titles.
constexpr Color mutedNavy = Color{0, 0.055f, 0.25f, 0.7f};
// Both cards fit the shortest screen (1080 x 1440) around its centre.
constexpr Vec2 cardSize{920, 1060};
constexpr float cardRadius = 56;

void makeBackdrop(Transform& canvas) {
    skyGradient(canvas, sky, skyHigh);
    // The height is 0.6 of the width (620 x 0.6 = 372), the same proportion as the splash's
    // clouds.
    auto& cloud = element("Cloud", canvas, {0.5f, 0.5f}, {-380, -760}, {620, 372});
    picture(cloud, "art/cloud.png", Color{1, 1, 1, 0.5f});
}

// Centred 20 units below the middle, a card of height 1060 spans 510 down to -550, inside the 720
// either way of the shortest screen.
GameObject& card(Transform& canvas, const char* name) {
    auto& object = element(name, canvas, {0.5f, 0.5f}, {0, -20}, cardSize);
    roundedPanel(object, Color::white(), cardRadius);
    return object;
}

// y counts from the card's top edge, so lower text has a more negative value. The width is 920 -
// 140 = 780, which leaves 70 units on each side.
Text& cardText(Transform& parent, const char* name, float y, float height, std::string_view text, const char* tag,
               float size, Color color, FontFace font = FontFace::Text) {
    auto& object = element(name, parent, {0.5f, 1}, {0, y}, {cardSize.x - 140, height});
    return tagged(label(object, text, size, color, font), tag);
}

// A link, set as blue text on the card.
Button& linkButton(Transform& parent, const char* name, Vec2 position, std::string_view text, const char* tag) {
    auto& object = element(name, parent, {0.5f, 1}, position, {360, 80});
    // A fully clear image draws nothing but gives the whole 360 x 80 area a graphic to press, not
    // just the letters.
    auto& hit = object.addComponent<Image>();
    hit.color = Color{0, 0, 0, 0};
    auto& button = object.addComponent<Button>();
    button.targetGraphic = &hit;
    tagged(label(stretched("Label", object.transform()), text, 38, Color::fromHex(0x1F6FD1), FontFace::TextBold), tag);
    return button;
}

Toggle& acceptToggle(Transform& parent) {
    auto& object = element("PrivacyToggle", parent, {0.5f, 1}, {0, -660}, {cardSize.x - 140, 110});
    // The clear image covers the whole row, so the label can be pressed as well as the box.
    auto& hit = object.addComponent<Image>();
    hit.color = Color{0, 0, 0, 0};
    auto& toggle = object.addComponent<Toggle>();
    auto& box = element("Box", object.transform(), {0, 0.5f}, {0, 0}, {84, 84});
    toggle.targetGraphic = &roundedPanel(box, Color::fromHex(0xE3EAF7), 22);
    auto& check = element("Checkmark", box.transform(), {0.5f, 0.5f}, {0, 0}, {52, 52});
    roundedPanel(check, warmOrange, 14);
    toggle.graphic = &check;
    // Set once the checkmark is attached, and without an event: the row starts unticked, in step
    // with the disabled continue button.
    toggle.setIsOnWithoutNotify(false);
    // The label starts at 112, past the 84 wide box and a gap of 28, and ends at 772, within the
    // row's 780.
    auto& text = element("Label", object.transform(), {0, 0.5f}, {112, 0}, {cardSize.x - 260, 110});
    tagged(label(text, "I accept the privacy policy and the terms", 38, navy, FontFace::Text, TextAnchor::MiddleLeft),
           "firstEntry.accept");
    return toggle;
}

GameObject& privacyPanel(Transform& canvas, FirstEntryUiManager& ui) {
    auto& panel = card(canvas, "PrivacyPanel");
    Transform& root = panel.transform();
    cardText(root, "Title", -90, 110, "Welcome aboard", "firstEntry.welcome", 76, navy, FontFace::TitleHeavy);
    cardText(root, "Body", -220, 300,
             "Updraft keeps an account for you on its server: your name, your scores and a backup of your "
             "gems and cosmetics, so nothing is lost when you change phones.",
             "firstEntry.account", 38, mutedNavy);
    Button& policy = linkButton(root, "PolicyLink", {-190, -540}, "Privacy policy", "firstEntry.policy");
    policy.onClick.addListener([&ui] { ui.openPolicy(); });
    Button& terms = linkButton(root, "TermsLink", {190, -540}, "Terms of service", "firstEntry.terms");
    terms.onClick.addListener([&ui] { ui.openTerms(); });
    Toggle& toggle = acceptToggle(root);
    toggle.onValueChanged.addListener([&ui](bool on) { ui.togglechangeValue(on); });
    Button& next = tagged(button(root, "ContinueButton", {0.5f, 0}, {0, 90}, {620, 150}, "CONTINUE", warmOrange),
                          "firstEntry.continue");
    // Matches the unticked toggle. The ui manager gets the button's pointer below, so it can reach
    // it when the toggle reports a change.
    next.setInteractable(false);
    next.onClick.addListener([&ui] { ui.onContinueClick(); });
    ui.continueButton = &next;
    return panel;
}

GameObject& registerPanel(Transform& canvas, FirstEntryUiManager& ui, FirstEntryManager& manager) {
    auto& panel = card(canvas, "RegisterPanel");
    Transform& root = panel.transform();
    cardText(root, "Title", -90, 110, "Who is flying?", "firstEntry.nameTitle", 76, navy, FontFace::TitleHeavy);
    // username points at this hint label, not at what the player types; the typed name is in the
    // input field given to the manager.
    ui.username = &cardText(root, "Hint", -220, 160,
                            "Your name shows on the leaderboards. Up to 24 letters; you can change it once later.",
                            "firstEntry.nameHint", 38, mutedNavy);
    auto& field = element("NameField", root, {0.5f, 1}, {0, -470}, {cardSize.x - 140, 130});
    InputField& input = nameField(field);
    Button& save =
        tagged(button(root, "SaveButton", {0.5f, 0}, {0, 90}, {620, 150}, "SAVE", warmOrange), "common.save");
    // Save gets no listener here, unlike the continue button; the manager receives it together
    // with the field.
    manager.inputName = &input;
    manager.saveButton = &save;
    return panel;
}

} // namespace

void buildFirstEntry(Scene&) {
    screenCamera(sky);
    auto& canvasObject = GameObject::create("FirstEntryCanvas");
    canvasObject.addComponent<RectTransform>();
    canvasObject.addComponent<Canvas>();
    Transform& canvas = canvasObject.transform();
    makeBackdrop(canvas);
    // Height 160 around 640 spans 560 to 720: the very top of the shortest screen, and 50 units
    // clear of the cards.
    auto& title = element("Title", canvas, {0.5f, 0.5f}, {0, 640}, {1000, 160});
    label(title, "UPDRAFT", 130, Color::white(), FontFace::TitleHeavy);

    // Made before the cards, whose builders store pointers in these components and capture the ui
    // manager by reference; it must stay alive as long as the buttons can be pressed.
    auto& managers = GameObject::create("FirstEntry");
    auto& manager = managers.addComponent<FirstEntryManager>();
    auto& ui = managers.addComponent<FirstEntryUiManager>();
    ui.privacyPanel = &privacyPanel(canvas, ui);
    ui.registerPanel = &registerPanel(canvas, ui, manager);
    // The cards overlap completely, so just one may be active. Both pointers are filled in before
    // these calls.
    ui.setPrivacyPanel(true);
    ui.setRegisterPanel(false);
    PlayerNoticeBanner::create(); // says so when the policy's or the terms' link cannot open
}

} // namespace updraft
