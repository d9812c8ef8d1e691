/*
 * Checks how the game picks a language and how its texts follow. The device's language or a kept
 * preference selects a pack, the language manager holds it, and tagged labels take their text from
 * it once the engine steps, with English as the fallback. Small scenes of a canvas and a few
 * labels cover the choice and the fallbacks. The shipped packs are compared with each other, with
 * the fonts and with the labels of real scenes, and the last tests go through the menu, a notice
 * and the scheduled reminders. The device language and the notifications are fakes reached through
 * the current services, so a harness must exist before a test sets or reads them.
 */
#include "boot/PersistentObjects.h"
#include "course/ContentReader.h"
#include "interface/UiBuild.h"
#include "localisation/LanguageManager.h"
#include "localisation/LanguagePack.h"
#include "localisation/TextLanguageScript.h"
#include "localisation/UseLanguagePack.h"
#include "menu/MenuFixture.h"
#include "platform/core/GameObject.h"
#include "platform/io/PlayerNotices.h"
#include "platform/io/Preferences.h"
#include "platform/render/Font.h"
#include "platform/services/FakeDeviceLanguage.h"
#include "platform/services/FakeLocalNotifications.h"
#include "platform/services/Services.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "run/CanvasScript.h"
#include "run/PlayerNoticeBanner.h"
#include "scenes/Scenes.h"
#include "support/EngineHarness.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace updraft;

namespace {

// A headless scene with a canvas for tagged labels.
struct LabelScene {
    // Comes before `canvas`, which is created through it during initialisation.
    test::EngineHarness h;
    GameObject& canvas = h.object("Canvas");

    LabelScene() {
        canvas.addComponent<RectTransform>();
        canvas.addComponent<Canvas>();
    }
    // Static because it changes the current services and not the scene; call it once a scene
    // exists and before the manager is added, so that the choice sees it.
    static void deviceLanguage(const std::string& language) {
        Services::current().as<FakeDeviceLanguage>().language = language;
    }
    LanguageManager& manager() { return h.object("LanguageManager").addComponent<LanguageManager>(); }
    // `built` is the text the label has before any pack is applied. Give it a value no pack holds
    // when a test must tell a replaced text from an untouched one.
    Text& tagged(const char* tag, const char* built = "built") {
        auto& object = ui::element("Label", canvas.transform(), {0.5f, 0.5f}, {0, 0}, {600, 100});
        return ui::tagged(ui::label(object, built, 40, Color::white()), tag);
    }
};

// Joins the scene to a test fixture, so every TEST_F gets a fresh scene and reaches its helpers
// without a prefix.
struct Labels : ::testing::Test, LabelScene {};

// Every code point of UTF-8 text.
std::vector<char32_t> codePoints(const std::string& text) {
    std::vector<char32_t> points;
    for (size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte alone gives the length: below 0x80 one byte, below 0xE0 two, below 0xF0
        // three, otherwise four. The text is taken to be valid UTF-8, so a stray continuation byte
        // would count as the start of a pair.
        size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The mask drops the length bits from the lead. É is C3 89: length 2, mask 0x7F >> 2 =
        // 0x1F, C3 gives 3, and the next byte's low six bits give 9, so (3 << 6) | 9 = 0xC9.
        char32_t point = length == 1 ? lead : lead & (0x7F >> length);
        // The second condition keeps a sequence cut off at the end of the text from reading past
        // it.
        for (size_t k = 1; k < length && i + k < text.size(); ++k)
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        points.push_back(point);
        i += length;
    }
    return points;
}

} // namespace

TEST(DeviceLanguage, frenchChoosesTheFrenchPackAndEveryOtherLanguageEnglish) {
    struct Case {
        const char* device;
        const char* shown;
    };
    const Case cases[] = {{"French", "RÉGLAGES"},
                          {"English", "SETTINGS"},
                          {"German", "SETTINGS"},
                          {"Spanish", "SETTINGS"},
                          {"Japanese", "SETTINGS"}};
    for (const Case& c : cases) {
        // A new scene for each case, so that neither the manager nor the pack of the previous
        // language carries over.
        LabelScene scene;
        LabelScene::deviceLanguage(c.device);
        scene.manager();
        Text& label = scene.tagged("menu.settings");
        scene.h.step();
        EXPECT_EQ(label.text(), c.shown) << c.device;
    }
}

TEST_F(Labels, theMenusChoiceOverridesTheDeviceLanguage) {
    deviceLanguage("German");
    // Set against a different device language, so the French text below can only come from the
    // preference.
    Preferences::device().setString("language", "French");
    manager();
    Text& label = tagged("common.cancel");
    h.step();
    EXPECT_EQ(label.text(), "ANNULER");
    EXPECT_EQ(LanguageManager::chosenLanguage(), "French");
    Preferences::device().setString("language", "English");
    // Now the two disagree the other way round, which shows that a kept English wins over a French
    // device too.
    deviceLanguage("French");
    EXPECT_EQ(LanguageManager::chosenLanguage(), "English");
    // A kept choice that names no pack is the device's language again.
    Preferences::device().setString("language", "../French");
    EXPECT_EQ(LanguageManager::chosenLanguage(), "French");
}

TEST_F(Labels, aTagMissingFromThePackShowsEnglishAndIsLoggedOnce) {
    deviceLanguage("French");
    LanguageManager& languages = manager();
    // Lets the manager settle on its own pack first; the partial one then replaces it.
    h.step();
    // A French pack that lacks "menu.settings".
    auto partial = std::make_shared<LanguagePack>(
        LanguagePack::parse(R"({"fields": [{"tag": "common.cancel", "text": "ANNULER"}]})", "partial.json", "French"));
    languages.currentLanguage = partial;
    // Capturing starts after the setup, so the counts below cover just the four labels that
    // follow.
    test::LogCapture log;
    // Two labels share the missing tag, so a message logged per label would be counted twice
    // below.
    Text& first = tagged("menu.settings");
    Text& second = tagged("menu.settings");
    Text& unknown = tagged("no.such.tag", "kept as built");
    Text& found = tagged("common.cancel");
    h.step();
    EXPECT_EQ(first.text(), "SETTINGS");
    EXPECT_EQ(second.text(), "SETTINGS");
    EXPECT_EQ(found.text(), "ANNULER");
    EXPECT_EQ(unknown.text(), "kept as built") << "a tag no pack has keeps the label's own text";
    EXPECT_EQ(log.count("no text for \"menu.settings\" in French"), 1u);
    EXPECT_EQ(log.count("no text for \"no.such.tag\" in any pack"), 1u);

    // Without any pack the scene goes on and every label keeps its built text.
    languages.currentLanguage = nullptr;
    // The built text differs from the pack's, so the check can tell an English fallback from a
    // label left alone.
    Text& orphan = tagged("menu.settings", "as built");
    h.step();
    EXPECT_EQ(orphan.text(), "SETTINGS") << "English is still there to fall back on";
}

TEST(LanguagePacks, theFirstOfTwoEqualTagsWinsAndTagsAreExact) {
    LanguagePack pack = LanguagePack::parse(R"({"fields": [{"tag": "a", "text": "first"},
        {"tag": "A", "text": "upper"}, {"tag": "a", "text": "second"}]})",
                                            "pack.json", "Test");
    ASSERT_TRUE(pack.getField("a"));
    EXPECT_EQ(*pack.getField("a"), "first");
    EXPECT_EQ(*pack.getField("A"), "upper");
    // The trailing space makes it another tag; a lookup that trimmed its argument would find
    // "first" here.
    EXPECT_EQ(pack.getField("a "), nullptr);
}

TEST(LanguagePacks, aResourceThatIsNoPackLoadsAsNone) {
    test::LogCapture log;
    // A missing pack is an ordinary result here, reported as null, while malformed content given
    // to parse throws, as the last check shows.
    EXPECT_EQ(LanguagePack::load("Klingon"), nullptr);
    EXPECT_EQ(LanguagePack::load("../English"), nullptr) << "pack names never name another file";
    EXPECT_THROW(LanguagePack::parse(R"({"fields": [{"tag": "a"}]})", "bad.json", "Bad"), ContentError);
}

TEST(LanguagePacks, useLanguagePackLoadsEnglishWhenTheSceneSetsNone) {
    test::EngineHarness h;
    auto& holder = h.object("Texts").addComponent<UseLanguagePack>();
    h.step();
    ASSERT_TRUE(holder.database);
    EXPECT_EQ(holder.database->name, "English");
}

TEST(LanguagePacks, bothPacksHoldTheSameTagsAndEveryGlyphIsInEveryFace) {
    auto english = LanguagePack::load("English");
    auto french = LanguagePack::load("French");
    ASSERT_TRUE(english && french);
    std::set<std::string> englishTags, frenchTags;
    // insert reports false for a tag already in the set, which catches duplicates that comparing
    // the two sets would hide.
    for (const Field& f : english->fields) EXPECT_TRUE(englishTags.insert(f.tag).second) << "twice: " << f.tag;
    for (const Field& f : french->fields) EXPECT_TRUE(frenchTags.insert(f.tag).second) << "twice: " << f.tag;
    EXPECT_EQ(englishTags, frenchTags);
    // Every character of both packs is tried in every face, because a translation can bring in an
    // accent or a space that one font lacks.
    for (const auto& pack : {english, french})
        for (const Field& field : pack->fields)
            for (char32_t point : codePoints(field.text)) {
                if (point < 0x20) continue; // line breaks are layout, not glyphs
                for (FontFace face : allFontFaces)
                    EXPECT_TRUE(Font::get(face, 32).providesGlyph(point))
                        << pack->name << " " << field.tag << ": U+" << std::hex << static_cast<uint32_t>(point)
                        << " is missing from " << Font::fileOf(face);
            }
}

// Every tagged label of the scenes a player sees is in both packs, and the English pack says what
// the label was built with, so neither can drift from the other.
TEST(LanguagePacks, everyTaggedLabelOfTheGamesScenesIsInBothPacks) {
    // Comes before the first loadScene, which looks scenes up by name.
    registerGameContent();
    test::EngineHarness h;
    PersistentObjects::ensure();
    auto english = LanguagePack::load("English");
    auto french = LanguagePack::load("French");
    ASSERT_TRUE(english && french);
    std::set<std::string> seen;
    for (const char* scene : {"Game3", "FirstEntry", "Tutorial", "Leaderboard", "Profile", "ChangeName", "Boot"}) {
        h.loadScene(scene);
        // The labels are taken from the running scene and not from a list kept here, so a new
        // tagged label in one of these scenes is covered without touching the test.
        for (TextLanguageScript* script : TextLanguageScript::live()) {
            const std::string& tag = script->textTag;
            seen.insert(tag);
            const std::string* text = english->getField(tag);
            // An assertion and not an expectation, since the next line dereferences the result.
            ASSERT_TRUE(text) << scene << ": " << tag << " is not in the English pack";
            EXPECT_EQ(*text, script->builtText()) << scene << ": " << tag;
            EXPECT_TRUE(french->getField(tag)) << scene << ": " << tag << " is not in the French pack";
        }
    }
    // Guards against an empty pass: if the scenes yielded no tagged labels, the loops above would
    // check nothing and still succeed.
    EXPECT_GT(seen.size(), 50u);
}

TEST(LanguageButton, theSettingsChoiceShowsAtOnceAndStaysForTheNextStart) {
    test::MenuFixture menu;
    menu.open([] { Services::current().as<FakeDeviceLanguage>().language = "German"; });
    // Looked up once and kept, so the later checks show that the same label changed its text in
    // place.
    Text* title = menu.menu().settingPanel->transform().find("Title")->gameObject().getComponent<Text>();
    EXPECT_EQ(title->text(), "SETTINGS");
    menu.menu().onSettingsButtonClick();
    menu.h->step();
    // German shows English, so the first press moves to French.
    menu.menu().languageButton();
    menu.h->step();
    EXPECT_EQ(title->text(), "RÉGLAGES");
    EXPECT_EQ(menu.menu().languageText->text(), "Français");
    // rfind from position 0 can match only at the start, so a result of 0 means the text begins
    // with "TOP".
    EXPECT_EQ(menu.game().canvas->highScoreText->text().rfind("TOP", 0), 0u) << "a text code composes follows too";
    EXPECT_EQ(Preferences::device().getString("language"), "French");
    // Loading the scene again stands for the next start: French can now come only from the kept
    // preference, as the device still says German.
    menu.h->loadScene("Game3");
    menu.h->step(2);
    UiManager::Instance->onSettingsButtonClick(); // a panel's labels take their text when it first shows
    menu.h->step();
    // The reload builds a new menu, so the title is found again through the current instance and
    // the earlier pointer is left alone.
    Text* again = UiManager::Instance->settingPanel->transform().find("Title")->gameObject().getComponent<Text>();
    EXPECT_EQ(again->text(), "RÉGLAGES");
    UiManager::Instance->languageButton();
    // Checked without a step in between: the press itself must already have changed the label.
    EXPECT_EQ(again->text(), "SETTINGS");
}

TEST_F(Labels, noticesFollowTheScenesLanguage) {
    deviceLanguage("French");
    manager();
    PlayerNoticeBanner& banner = PlayerNoticeBanner::create();
    h.step();
    // The English message travels with a tag; the banner is expected to show the pack's text for
    // that tag and not the message.
    PlayerNotices::post("Your progress could not be read or restored, so it starts afresh.", NoticeKind::Lost,
                        "notice.progressLost");
    h.step();
    ASSERT_TRUE(banner.message);
    // French puts a no-break space before a colon; it is written as an escape because it looks
    // like a plain space in an editor.
    EXPECT_EQ(banner.message->text(), "Votre progression n’a pu être ni lue ni restaurée\u00a0: elle repart de zéro.");
}

TEST(Reminders, theGameSchedulesThemInTheDevicesLanguage) {
    registerGameContent();
    test::EngineHarness h;
    PersistentObjects::ensure();
    // Set before the scene loads, so the reminders are scheduled with French already in place.
    Services::current().as<FakeDeviceLanguage>().language = "French";
    h.loadScene("Game3");
    h.step(2);
    const auto& scheduled = Services::current().as<FakeLocalNotifications>().scheduled;
    // Stops the test on a wrong count, so that the index below is never out of range.
    ASSERT_EQ(scheduled.size(), 6u);
    EXPECT_EQ(scheduled[0].title, "Le ciel vous appelle");
}
