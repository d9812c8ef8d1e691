/*
 * Exercises the store catalogue together with the record file, the preferences, the gem balance
 * and the balloon. The fixture builds the scene, a test then writes the stored choices or the
 * balance it wants, and makeCatalogue wakes a SkinManager that applies them. Purchases are judged
 * from several sides: the returned answer, the log, the gems and the record read back through
 * DataManager. Order matters, since what is written before makeCatalogue is its starting point,
 * and what is written later shows whether a purchase respects newer data.
 */
#include "player/SkinManager.h"

#include "boot/VeloraGame.h"
#include "course/ColorPalette.h"
#include "course/ColorPalleteOption.h"
#include "platform/core/GameObject.h"
#include "platform/io/Preferences.h"
#include "player/CurrencyManager.h"
#include "player/DataManager.h"
#include "run/Balloon.h"
#include "run/GameManager.h"
#include "support/EngineHarness.h"
#include "support/FailingFileSystem.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

using namespace updraft;
using updraft::test::EngineHarness;
using updraft::test::LogCapture;

namespace {

// Gives the record file's raw content, so that comparing two calls shows whether a purchase
// attempt changed it. Binary mode keeps line endings as they are on disk, and a file that cannot
// be opened gives an empty string.
std::string fileBytes() {
    std::ifstream in(DataManager::path(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

ColorSample sample(uint32_t obstacle, uint32_t background) {
    return {Color::fromHex(obstacle), Color::fromHex(background)};
}

// A game scene in small: the run controller with a balloon wearing two skins and two trails,
// the world palette, the gem balance and the app singleton; the catalogue is made by the test,
// after it has set up the file and the preferences it wants.
class SkinManagerTest : public ::testing::Test {
protected:
    // Declared first because members are initialised in order of declaration, and the scene
    // objects below are made through h.
    EngineHarness h;
    VeloraGame& app = h.object("Game").addComponent<VeloraGame>();
    CurrencyManager& currency = h.object("CurrencyManager").addComponent<CurrencyManager>();
    // Must stay above the two looks and two trails, which are made as children of its transform.
    GameObject& balloonObject = h.object("Balloon");
    Balloon& balloon = balloonObject.addComponent<Balloon>();
    GameObject& mainLook = h.object("Skin_Default", &balloonObject.transform());
    GameObject& cloudLook = h.object("Skin_Cloud", &balloonObject.transform());
    GameObject& mainTrail = h.object("Trail_Default", &balloonObject.transform());
    GameObject& dotsTrail = h.object("Trail_Dots", &balloonObject.transform());
    ColorPalette& palette = h.object("Palette").addComponent<ColorPalette>();
    GameManager& game = h.object("GameManager").addComponent<GameManager>();
    // The catalogue is given the addresses of these four, so they live in the fixture and not
    // inside makeCatalogue.
    ColorPalleteOption colors;
    StoreSkins skins;
    StoreTrails trails;
    StoreColorSets colorSets;

    SkinManagerTest() {
        balloon.skins = {{"MainSkin", &mainLook}, {"Cloud", &cloudLook}};
        // The third value differs between the trails so that a change of trail can be seen in
        // balloon.isTrailRenderer: putting on DotsTrail must leave it false.
        balloon.trails = {{"MainTrail", &mainTrail, true}, {"DotsTrail", &dotsTrail, false}};
        game.balloon = &balloon;
        game.colorPalette = &palette;
        // The sets differ in size, one sample against two, so the size of palette.colors tells
        // which set was applied.
        colors.colors = {{"MainColor", {sample(0x2E4A7D, 0xBFE6FF)}},
                         {"Color2", {sample(0x111111, 0xEEEEEE), sample(0x222222, 0xDDDDDD)}}};
        // Listed out of the members' order, and Lines1 (6) left out.
        skins.items = {skinItem(Skins::FoxShape, 900, true), skinItem(Skins::Cloud, 100), skinItem(Skins::MainSkin, 0)};
        trails.items = {trailItem(Trails::DotsTrail, 150), trailItem(Trails::MainTrail, 0)};
        colorSets.items = {colorItem(ColorSets::Color2, 300), colorItem(ColorSets::MainColor, 0)};
    }

    // Builds the picture path from the member's own name: Skins::Cloud gives
    // art/store/skins/Cloud.png, the text the list test expects back as storeSprite.
    static SkinItem skinItem(Skins id, int32_t price, bool shape = false) {
        SkinItem item;
        item.ID = id;
        item.itemPrice = price;
        item.isShape = shape;
        item.itemImage = "art/store/skins/" + std::string(memberName(id)) + ".png";
        return item;
    }
    static TrailItem trailItem(Trails id, int32_t price) {
        TrailItem item;
        item.ID = id;
        item.itemPrice = price;
        item.itemImage = "art/store/trails/" + std::string(memberName(id)) + ".png";
        return item;
    }
    static ColorSetItem colorItem(ColorSets id, int32_t price) {
        ColorSetItem item;
        item.ID = id;
        item.itemPrice = price;
        item.itemImage = "art/store/colors/" + std::string(memberName(id)) + ".png";
        return item;
    }

    // Makes a catalogue from the fixture's content and returns it awake. Preferences that should
    // count as stored choices must be written before the call. A test that needs several
    // catalogues destroys each one itself before making the next.
    SkinManager& makeCatalogue() {
        GameObject& object = GameObject::create("SkinManager");
        object.setActive(false); // its fields are set before it wakes, as the scene builder does
        auto& catalogue = object.addComponent<SkinManager>();
        catalogue.storeSkins = &skins;
        catalogue.storeTrails = &trails;
        catalogue.storeColorsets = &colorSets;
        catalogue.colorPalette = &colors;
        // Waking reads and applies the stored choices within this call, which is why the tests can
        // check the looks straight after it without stepping a frame.
        object.setActive(true);
        return catalogue;
    }

    void setBalance(int32_t gems) { currency.setGems(gems); }
};

TEST_F(SkinManagerTest, aFirstLaunchStoresTheDefaultsAndAppliesThem) {
    // Switched on beforehand, so the check below proves that applying the default turns the other
    // look off, and not just that it was off all along.
    cloudLook.setActive(true);
    Preferences& preferences = Preferences::device();
    // Guards the premise: with a choice already stored this would be no first launch, and the
    // zeros below would prove nothing.
    ASSERT_FALSE(preferences.hasKey("currentSkin"));
    makeCatalogue();
    for (const char* key : {"currentSkin", "currentTrail", "currentColorSet"}) {
        EXPECT_TRUE(preferences.hasKey(key)) << key;
        // The fallback is -1, so a 0 can come only from a stored value.
        EXPECT_EQ(preferences.getInt(key, -1), 0) << key;
    }
    EXPECT_TRUE(mainLook.activeSelf());
    EXPECT_FALSE(cloudLook.activeSelf());
    EXPECT_TRUE(mainTrail.activeSelf());
    EXPECT_EQ(palette.colors.size(), 1u);
    EXPECT_EQ(palette.colors[0].backgroundColor, Color::fromHex(0xBFE6FF));
}

TEST_F(SkinManagerTest, theStoredChoiceIsAppliedAndAChoiceOfNoMemberFallsBackToTheDefault) {
    Preferences& preferences = Preferences::device();
    preferences.setInt("currentSkin", 1);
    preferences.setInt("currentTrail", 99); // a damaged value
    preferences.setInt("currentColorSet", 2);
    SkinManager& catalogue = makeCatalogue();
    EXPECT_EQ(catalogue.currentSkin, Skins::Cloud);
    EXPECT_TRUE(cloudLook.activeSelf());
    EXPECT_FALSE(mainLook.activeSelf());
    EXPECT_EQ(catalogue.currentTrail, Trails::MainTrail);
    // The fallback reaches the preference too: it reads 0 and no longer 99, so a later launch
    // starts from a valid choice.
    EXPECT_EQ(preferences.getInt("currentTrail"), 0);
    EXPECT_EQ(catalogue.currentColorSet, ColorSets::Color2);
    // ASSERT and not EXPECT, because the next line reads index 1, which a shorter list would not
    // have.
    ASSERT_EQ(palette.colors.size(), 2u);
    EXPECT_EQ(palette.colors[1].backgroundColor, Color::fromHex(0xDDDDDD));
}

TEST_F(SkinManagerTest, listsComeInTheMembersOrderWithEmptySlotsAndTheDefaultsOwned) {
    SkinManager& catalogue = makeCatalogue();
    auto list = catalogue.getSkinsStoreData();
    // The list has one slot for each member of Skins, not one for each of the three items on sale,
    // so a member's value is also its index.
    ASSERT_EQ(list.size(), 38u);
    for (size_t i = 0; i < list.size(); ++i) {
        // Members 0 (MainSkin), 1 (Cloud) and FoxShape are the fixture's three items. They were
        // listed with FoxShape first, so finding each in the slot of its own value proves the
        // ordering.
        bool sold = i == 0 || i == 1 || i == static_cast<size_t>(Skins::FoxShape);
        ASSERT_EQ(list[i].has_value(), sold) << memberName(static_cast<Skins>(i));
        if (sold) {
            EXPECT_EQ(list[i]->skin, static_cast<Skins>(i));
        }
    }
    EXPECT_TRUE(list[0]->owned);
    EXPECT_TRUE(list[0]->selected);
    EXPECT_FALSE(list[1]->owned);
    EXPECT_EQ(list[1]->price, 100);
    EXPECT_EQ(list[1]->storeSprite, "art/store/skins/Cloud.png");
    EXPECT_TRUE(list[static_cast<size_t>(Skins::FoxShape)]->isShape);
    auto trailList = catalogue.getTrailsStoreData();
    ASSERT_EQ(trailList.size(), 11u);
    EXPECT_TRUE(trailList[0]->owned);
    // DotsTrail is first in the fixture's list yet sits in slot 2, its member value. Slot 1
    // belongs to a member without an item and stays empty.
    EXPECT_EQ(trailList[2]->trail, Trails::DotsTrail);
    EXPECT_FALSE(trailList[1].has_value());
    EXPECT_EQ(catalogue.getColorSetsStoreData().size(), 19u);
    // Lines1 is a valid member that has no item here, so the answer is an empty optional and not
    // an exception.
    EXPECT_FALSE(catalogue.getSkinInfo(Skins::Lines1).has_value());
}

// Both sides of the price: a balance equal to the price is enough.
TEST_F(SkinManagerTest, aBalanceThatReachesThePriceBuysAndOneGemLessDoesNot) {
    struct Case {
        int32_t balance;
        bool bought;
        int32_t after;
        const char* why;
    };
    // Cloud costs 100, so the balances afterwards are 100 - 100 = 0 and 250 - 100 = 150, and the
    // refused 99 stays 99.
    for (Case c : {Case{100, true, 0, "the balance equals the price"}, Case{250, true, 150, "more than enough"},
                   Case{99, false, 99, "one gem short"}}) {
        SCOPED_TRACE(c.why);
        setBalance(c.balance);
        SkinManager& catalogue = makeCatalogue();
        // Capturing starts once the catalogue is awake, so the counts below cover just the check
        // and the purchase.
        LogCapture log;
        // The check must leave the gems alone: in the first case the balance is exactly the price,
        // and taking anything here would make the purchase below fail.
        EXPECT_EQ(catalogue.checkCurrency(Skins::Cloud), c.bought);
        std::string before = fileBytes();
        EXPECT_EQ(catalogue.purchaseSkin(Skins::Cloud), c.bought);
        EXPECT_EQ(currency.getGems(), c.after);
        EXPECT_EQ(DataManager::Deserialize().skinOwned.contains("Cloud"), c.bought);
        if (c.bought) {
            EXPECT_TRUE(log.contains("Purchase of skin Cloud is complete"));
        } else {
            EXPECT_EQ(log.count("not enough gems"), 2u) << "the check and the purchase";
            EXPECT_EQ(fileBytes(), before) << "a refusal writes nothing";
        }
        // The record goes back to the defaults for the next round; otherwise the second case would
        // find Cloud already owned and be refused for that reason.
        DataManager::Serialize(PlayerData::defaultRecord());
        destroy(catalogue.gameObject());
        h.step();
    }
}

TEST_F(SkinManagerTest, buyingWhatIsOwnedLogsTheTextOfItsKindAndWritesNothing) {
    // More than the dearest item in the fixture, which costs 900, so ownership is the only ground
    // left for a refusal.
    setBalance(1000);
    SkinManager& catalogue = makeCatalogue();
    std::string before = fileBytes();
    // Read after the catalogue is awake, so that the comparison at the end covers the refused
    // attempts alone.
    int backups = app.progressBackupsRequested();
    LogCapture log;
    EXPECT_FALSE(catalogue.purchaseSkin(Skins::MainSkin));
    EXPECT_FALSE(catalogue.purchaseTrail(Trails::MainTrail));
    EXPECT_FALSE(catalogue.purchaseColorSet(ColorSets::MainColor));
    EXPECT_FALSE(catalogue.checkCurrency(Trails::MainTrail));
    EXPECT_EQ(log.count("skin already owned"), 1u);
    // Two, because the refused purchase and the check of the same trail each log it once.
    EXPECT_EQ(log.count("Trail already owned"), 2u);
    EXPECT_EQ(log.count("ColorSet already owned"), 1u);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(currency.getGems(), 1000);
    EXPECT_EQ(app.progressBackupsRequested(), backups);
}

TEST_F(SkinManagerTest, onlyAnAffordableSkinIsAcceptedInTheLog) {
    setBalance(1000);
    SkinManager& catalogue = makeCatalogue();
    LogCapture log;
    EXPECT_TRUE(catalogue.checkCurrency(Skins::Cloud));
    // Compares the whole list of lines, so an extra line beside the expected one would fail too.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"accepted"});
    log.clear();
    EXPECT_TRUE(catalogue.checkCurrency(Trails::DotsTrail));
    EXPECT_TRUE(catalogue.checkCurrency(ColorSets::Color2));
    EXPECT_TRUE(log.lines().empty()) << "trails and colour sets log nothing when they can be bought";
}

TEST_F(SkinManagerTest, aPurchaseOwnsTheItemWithoutSelectingItAndBacksUpTheProgress) {
    setBalance(500);
    SkinManager& catalogue = makeCatalogue();
    int backups = app.progressBackupsRequested();
    LogCapture log;
    ASSERT_TRUE(catalogue.purchaseTrail(Trails::DotsTrail));
    EXPECT_TRUE(log.contains("Purchase of Trail DotsTrail is complete"));
    auto record = catalogue.getTrailInfo(Trails::DotsTrail);
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->owned);
    EXPECT_FALSE(record->selected);
    EXPECT_EQ(catalogue.getCurrentTrail(), Trails::MainTrail);
    // 500 - 150 = 350, which still covers the colour set bought further down for 300.
    EXPECT_EQ(currency.getGems(), 350);
    EXPECT_EQ(app.progressBackupsRequested(), backups + 2) << "the balance's backup and the purchase's own";
    ASSERT_TRUE(catalogue.purchaseColorSet(ColorSets::Color2));
    EXPECT_TRUE(log.contains("Purchase of ColorSet Color2 is complete"));
    EXPECT_EQ(DataManager::Deserialize().colorOwned.items(), (std::vector<std::string>{"MainColor", "Color2"}));
}

// The catalogue reads the record when it is made; the daily check and the balance may be
// written after that, and a purchase must not bring their old values back.
TEST_F(SkinManagerTest, aPurchaseKeepsWhatOthersWroteAfterTheCatalogueWasMade) {
    SkinManager& catalogue = makeCatalogue();
    // Plays the part of the other writers: it changes the date, the balance and a list in the
    // record file directly, without telling the catalogue.
    PlayerData later = DataManager::Deserialize();
    later.dailyRewardDate = "24/12/2026";
    later.currency = 640;
    later.trailOwned.add("DotsTrail");
    DataManager::Serialize(later);
    ASSERT_TRUE(catalogue.purchaseSkin(Skins::Cloud));
    PlayerData after = DataManager::Deserialize();
    EXPECT_EQ(after.dailyRewardDate, "24/12/2026");
    // 640 from the file less Cloud's price of 100, so the payment is worked out on the newer
    // balance.
    EXPECT_EQ(after.currency, 540);
    EXPECT_TRUE(after.trailOwned.contains("DotsTrail"));
    EXPECT_EQ(after.skinOwned.items(), (std::vector<std::string>{"MainSkin", "Cloud"}));
}

// Whichever step of the saves fails, the file never holds the item without its payment.
TEST_F(SkinManagerTest, aPurchaseInterruptedByTheFileSystemNeverHandsTheItemOverUnpaid) {
    setBalance(500);
    SkinManager& catalogue = makeCatalogue();
    // The limit lies far beyond what one purchase needs, so nothing fails in this run and it only
    // counts the file operations of a good purchase.
    test::FailingFileSystem counting(1 << 30);
    DataManager::setFileSystem(&counting);
    ASSERT_TRUE(catalogue.purchaseSkin(Skins::Cloud));
    // This count bounds the loop: each operation of a purchase gets one round in which it is the
    // one to fail.
    const int operations = counting.operations;
    DataManager::setFileSystem(nullptr);
    for (int failAt = 1; failAt <= operations; ++failAt) {
        SCOPED_TRACE(failAt);
        // Both copies of the record are put back, the file and the catalogue's own playerData. If
        // either still listed Cloud from an earlier round, the purchase could be refused as
        // already owned and the round would test nothing.
        PlayerData start = PlayerData::defaultRecord();
        start.currency = 500;
        DataManager::Serialize(start);
        catalogue.playerData = start;
        test::FailingFileSystem failing(failAt);
        DataManager::setFileSystem(&failing);
        // The failure may surface as an exception or as a plain refusal. Both are accepted here,
        // because the verdict comes from the file alone.
        try {
            catalogue.purchaseSkin(Skins::Cloud);
        } catch (const std::exception&) {
        }
        // Taken out before reading back, so the check itself cannot be made to fail, and before
        // failing goes out of scope, since DataManager was given its address.
        DataManager::setFileSystem(nullptr);
        PlayerData after = DataManager::Deserialize();
        bool owned = after.skinOwned.contains("Cloud");
        // Two outcomes pass: Cloud with 400 gems, or no Cloud with 500. Gems taken without the
        // item would fail as well, as 400 is not 500.
        EXPECT_EQ(after.currency, owned ? 400 : 500) << (owned ? "owned" : "not owned");
    }
}

TEST_F(SkinManagerTest, settingAChoiceStoresAndAppliesItAndSetGameSkinDressesEveryTarget) {
    SkinManager& catalogue = makeCatalogue();
    catalogue.setCurrenSkin(Skins::Cloud);
    EXPECT_EQ(Preferences::device().getInt("currentSkin"), 1);
    EXPECT_TRUE(cloudLook.activeSelf());
    catalogue.setCurrenTrail(Trails::DotsTrail);
    EXPECT_TRUE(dotsTrail.activeSelf());
    EXPECT_FALSE(balloon.isTrailRenderer);
    // Records each name it is handed, so the comparisons below show that every target was told
    // exactly once.
    struct Wearer : Skin {
        std::vector<std::string> worn;
        void setSkin(const std::string& name) override { worn.push_back(name); }
    } first, second;
    catalogue.skinableObjects = {&first, &second};
    // StarShape is neither on sale in the fixture nor among the balloon's looks, and the targets
    // still receive its name.
    catalogue.setGameSkin(Skins::StarShape);
    EXPECT_EQ(first.worn, std::vector<std::string>{"StarShape"});
    EXPECT_EQ(second.worn, std::vector<std::string>{"StarShape"});
}

} // namespace
