/*
 * Joins catalogue entries, owned names and stored choices into store records, sells items for gems
 * and applies the chosen look to the running game. Skins, trails and colour sets follow parallel
 * paths, and buying runs through shared templates that take their few differences from Kind.
 * Ownership is answered from playerData, so awake must have read the record before the store asks.
 * The current choice is instead read from the preferences on each request, and a purchase replaces
 * playerData only after the file has been written.
 */
#include "SkinManager.h"

#include "boot/VeloraGame.h"
#include "course/ColorPalette.h"
#include "course/ColorPalleteOption.h"
#include "platform/core/Log.h"
#include "platform/io/Preferences.h"
#include "player/CurrencyManager.h"
#include "player/DataManager.h"
#include "run/Balloon.h"
#include "run/GameManager.h"

#include <stdexcept>
#include <string>
#include <type_traits>

namespace updraft {

namespace {

// What differs between the three kinds: the owned list, the log texts and the catalogue entry.
template <class Id>
struct Kind;
template <>
struct Kind<Skins> {
    static constexpr const char* ownedText = "skin already owned";
    static constexpr const char* purchaseText = "Purchase of skin ";
    // Only skins log a line when the balance suffices; the other two kinds pass silently.
    static constexpr bool logsAccepted = true;
    static NameList& owned(PlayerData& data) { return data.skinOwned; }
};
template <>
struct Kind<Trails> {
    static constexpr const char* ownedText = "Trail already owned";
    static constexpr const char* purchaseText = "Purchase of Trail ";
    static constexpr bool logsAccepted = false;
    static NameList& owned(PlayerData& data) { return data.trailOwned; }
};
template <>
struct Kind<ColorSets> {
    static constexpr const char* ownedText = "ColorSet already owned";
    static constexpr const char* purchaseText = "Purchase of ColorSet ";
    static constexpr bool logsAccepted = false;
    static NameList& owned(PlayerData& data) { return data.colorOwned; }
};

// A null list counts as an empty catalogue, so an unset scene reference makes the item unsold
// instead of crashing. The result points into the list and is valid only while that list is
// unchanged.
template <class Entry, class Id>
const Entry* findEntry(const std::vector<Entry>* items, Id id) {
    if (!items) return nullptr;
    for (const Entry& entry : *items)
        if (entry.ID == id) return &entry;
    return nullptr;
}

// Reached only once buyable has let the item through, so refusals for unsold or owned items work
// without a currency manager.
CurrencyManager& balance() {
    if (!CurrencyManager::Instance) throw std::logic_error("cosmetics: there is no gem balance to pay with");
    return *CurrencyManager::Instance;
}

// Null without a run controller or balloon; the setters then still store the choice and just skip
// applying it.
Balloon* gameBalloon() { return GameManager::Instance ? GameManager::Instance->balloon : nullptr; }

// The stored number of a choice, or none when it is absent or no member of the enumeration.
template <class Id>
std::optional<Id> storedChoice(const char* key) {
    Preferences& preferences = Preferences::device();
    if (!preferences.hasKey(key)) return std::nullopt;
    // The number may name no member, for instance after the enumeration shrank. It is then treated
    // as absent, and the calling getter overwrites it with the default.
    std::optional<Id> member = memberFromNumber<Id>(preferences.getInt(key));
    if (!member) logLine(std::string("cosmetics: \"") + key + "\" holds no member; the default is chosen");
    return member;
}

} // namespace

// The getters only synchronise the fields with the preferences; passing their result to the
// setters is what puts a stored choice on the balloon and palette.
void SkinManager::awake() {
    playerData = DataManager::Deserialize();
    setCurrenSkin(getCurrentSkin());
    setCurrenTrail(getCurrentTrail());
    setCurrenColorSet(getCurrentColorSet());
}

// Ownership is looked up by member name, selection by comparing with the stored choice. The owned
// flag reflects playerData as last read, not later writes to the file by others.
std::optional<SkinStoreData> SkinManager::getSkinInfo(Skins skinName) {
    const SkinItem* entry = findEntry(storeSkins ? &storeSkins->items : nullptr, skinName);
    if (!entry) return std::nullopt;
    SkinStoreData record;
    bool owned = playerData.skinOwned.contains(memberName(skinName));
    // getCurrentSkin can itself store and apply the default when no valid choice exists, so even
    // asking for a record may write to the preferences.
    record.setInfo(skinName, entry->itemImage, entry->itemPrice, entry->isShape, owned, getCurrentSkin() == skinName);
    return record;
}

std::optional<TrailStoreData> SkinManager::getTrailInfo(Trails trailName) {
    const TrailItem* entry = findEntry(storeTrails ? &storeTrails->items : nullptr, trailName);
    if (!entry) return std::nullopt;
    TrailStoreData record;
    bool owned = playerData.trailOwned.contains(memberName(trailName));
    record.setInfo(trailName, entry->itemImage, entry->itemPrice, owned, getCurrentTrail() == trailName);
    return record;
}

std::optional<ColorSetStoreData> SkinManager::getColorSetInfo(ColorSets colorSetName) {
    const ColorSetItem* entry = findEntry(storeColorsets ? &storeColorsets->items : nullptr, colorSetName);
    if (!entry) return std::nullopt;
    ColorSetStoreData record;
    bool owned = playerData.colorOwned.contains(memberName(colorSetName));
    record.setInfo(colorSetName, entry->itemImage, entry->itemPrice, owned, getCurrentColorSet() == colorSetName);
    return record;
}

std::vector<std::optional<SkinStoreData>> SkinManager::getSkinsStoreData() {
    std::vector<std::optional<SkinStoreData>> list;
    // The index is cast straight to the member, so slot i belongs to the member numbered i. Unsold
    // members keep an empty slot so that later ones do not shift.
    for (int32_t i = 0; i < memberCount<Skins>(); ++i) list.push_back(getSkinInfo(static_cast<Skins>(i)));
    return list;
}

std::vector<std::optional<TrailStoreData>> SkinManager::getTrailsStoreData() {
    std::vector<std::optional<TrailStoreData>> list;
    for (int32_t i = 0; i < memberCount<Trails>(); ++i) list.push_back(getTrailInfo(static_cast<Trails>(i)));
    return list;
}

std::vector<std::optional<ColorSetStoreData>> SkinManager::getColorSetsStoreData() {
    std::vector<std::optional<ColorSetStoreData>> list;
    for (int32_t i = 0; i < memberCount<ColorSets>(); ++i) list.push_back(getColorSetInfo(static_cast<ColorSets>(i)));
    return list;
}

// The preference wins over the field: a value put directly into currentSkin is overwritten here.
// The fallback goes through the setter, which never calls this getter, so the two cannot recurse.
Skins SkinManager::getCurrentSkin() {
    if (auto stored = storedChoice<Skins>(currentSkinKey)) return currentSkin = *stored;
    setCurrenSkin(Skins::MainSkin);
    return currentSkin;
}

Trails SkinManager::getCurrentTrail() {
    if (auto stored = storedChoice<Trails>(currentTrailKey)) return currentTrail = *stored;
    setCurrenTrail(Trails::MainTrail);
    return currentTrail;
}

ColorSets SkinManager::getCurrentColorSet() {
    if (auto stored = storedChoice<ColorSets>(currentColorSetKey)) return currentColorSet = *stored;
    setCurrenColorSet(ColorSets::MainColor);
    return currentColorSet;
}

void SkinManager::setCurrenSkin(Skins skinName) {
    currentSkin = skinName;
    // The choice is stored by number while ownership is stored by name, so renumbering the
    // enumeration would change what players have selected.
    Preferences::device().setInt(currentSkinKey, static_cast<int32_t>(skinName));
    if (Balloon* balloon = gameBalloon()) balloon->setSkin(std::string(memberName(skinName)));
}

void SkinManager::setCurrenTrail(Trails trailName) {
    currentTrail = trailName;
    Preferences::device().setInt(currentTrailKey, static_cast<int32_t>(trailName));
    if (Balloon* balloon = gameBalloon()) balloon->setTrail(std::string(memberName(trailName)));
}

// The choice is stored before any palette is looked for, so it survives even when nothing can be
// recoloured yet.
void SkinManager::setCurrenColorSet(ColorSets colorSetName) {
    currentColorSet = colorSetName;
    Preferences::device().setInt(currentColorSetKey, static_cast<int32_t>(colorSetName));
    ColorPalette* palette = GameManager::Instance ? GameManager::Instance->colorPalette : nullptr;
    // Two different objects are needed: palette is the run controller's, which receives the
    // colours, and colorPalette is the table that supplies them.
    if (!palette || !colorPalette) return;
    const ColorSetData* set = colorPalette->getColor(memberName(colorSetName));
    if (!set) {
        // The world keeps the colours it has rather than going blank.
        logLine("cosmetics: the colour table has no samples for " + std::string(memberName(colorSetName)));
        return;
    }
    palette->setColorPallete(set->colorSample);
}

// The item's store record when it can be bought: in the catalogue and not owned yet; each
// refusal says why in the log.
template <class Id>
auto SkinManager::buyable(Id id) {
    // The three getters return different record types, so the branch is chosen at compile time and
    // the return type is deduced from the one that remains. This body must therefore be defined
    // before check and purchase are instantiated.
    auto record = [&] {
        if constexpr (std::is_same_v<Id, Skins>)
            return getSkinInfo(id);
        else if constexpr (std::is_same_v<Id, Trails>)
            return getTrailInfo(id);
        else
            return getColorSetInfo(id);
    }();
    if (!record) {
        logLine("cosmetics: " + std::string(memberName(id)) + " is not for sale");
    } else if (record->owned) {
        logLine(Kind<Id>::ownedText);
        // Emptying the record folds "already owned" into "not for sale", so callers have a single
        // condition to test.
        record.reset();
    }
    return record;
}

template <class Id>
bool SkinManager::check(Id id) {
    auto record = buyable(id);
    if (!record) return false;
    // A balance equal to the price is enough: 150 gems buy an item costing 150.
    if (balance().getGems() >= record->price) {
        if (Kind<Id>::logsAccepted) logLine("accepted");
        return true;
    }
    logLine("not enough gems");
    return false;
}

template <class Id>
bool SkinManager::purchase(Id id) {
    auto record = buyable(id);
    if (!record) return false;
    // The live balance decides, not the currency in the file, which is overwritten below. With 500
    // gems and a price of 150, both the file and the currency manager end at 350.
    const int32_t gems = balance().getGems();
    if (gems < record->price) {
        logLine("not enough gems");
        return false;
    }
    // The file is read afresh so that what others wrote since the catalogue was created (the
    // daily check) is kept. The item and its payment go into one write, so a failing file
    // system cannot hand the item over unpaid; the balance is then set as usual, which backs
    // the progress up.
    PlayerData fresh = DataManager::Deserialize();
    // This refers into fresh, so it must not be used once fresh has been moved into playerData.
    NameList& owned = Kind<Id>::owned(fresh);
    const std::string name(memberName(id));
    // buyable tested the older copy in playerData; the file just read may already list the name,
    // and it must not appear twice.
    if (!owned.contains(name)) owned.add(name);
    fresh.currency = gems - record->price;
    DataManager::Serialize(fresh);
    // Memory follows the file: if Serialize throws, neither playerData nor the balance has
    // changed.
    playerData = std::move(fresh);
    balance().setGems(gems - record->price);
    // The item is already bought and saved here, so a missing app singleton costs only the backup
    // and the result is still true.
    if (VeloraGame::Instance)
        VeloraGame::Instance->saveProgressToServer();
    else
        logLine("cosmetics: no app singleton, so this purchase is not backed up");
    logLine(Kind<Id>::purchaseText + name + " is complete");
    return true;
}

// These overloads instantiate the private templates, whose bodies exist only in this source file.
bool SkinManager::checkCurrency(Skins id) { return check(id); }
bool SkinManager::checkCurrency(Trails id) { return check(id); }
bool SkinManager::checkCurrency(ColorSets id) { return check(id); }
bool SkinManager::purchaseSkin(Skins skinName) { return purchase(skinName); }
bool SkinManager::purchaseTrail(Trails trailName) { return purchase(trailName); }
bool SkinManager::purchaseColorSet(ColorSets colorSetName) { return purchase(colorSetName); }

// Changes only the listed objects; the current choice and the preferences stay as they were.
void SkinManager::setGameSkin(Skins skinName) {
    const std::string name(memberName(skinName));
    for (Skin* target : skinableObjects)
        if (target) target->setSkin(name);
}

} // namespace updraft
