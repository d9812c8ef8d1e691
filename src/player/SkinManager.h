#pragma once

#include "platform/core/Singleton.h"
#include "player/CosmeticBindings.h"
#include "player/Cosmetics.h"
#include "player/PlayerData.h"
#include "player/StoreCatalogue.h"
#include "player/StoreRecords.h"

#include <optional>
#include <vector>

namespace updraft {

struct ColorPalleteOption;

// The cosmetics catalogue of the game scene. It joins the catalogue assets (pictures and
// prices), the player record (what is owned), the preferences store (what is chosen, under
// "currentSkin", "currentTrail" and "currentColorSet") and the gem balance: it hands the store
// one record per item, sells items for gems and applies the current choice to the balloon and
// to the world palette through the run controller, which must exist before it is created.
class SkinManager : public SceneSingleton<SkinManager> {
public:
    static constexpr const char* currentSkinKey = "currentSkin";
    static constexpr const char* currentTrailKey = "currentTrail";
    static constexpr const char* currentColorSetKey = "currentColorSet";

    // Scene references.
    const ColorPalleteOption* colorPalette = nullptr; // colour set -> palette samples
    std::vector<Skin*> skinableObjects;               // setGameSkin's targets
    const StoreSkins* storeSkins = nullptr;
    const StoreTrails* storeTrails = nullptr;
    const StoreColorSets* storeColorsets = nullptr;

    Skins currentSkin = Skins::MainSkin;
    Trails currentTrail = Trails::MainTrail;
    ColorSets currentColorSet = ColorSets::MainColor;
    // The record read when the catalogue was created, refreshed by every purchase.
    PlayerData playerData;

    // Reads the player record and applies the stored choice: skin, trail, colour set.
    void awake() override;

    // One entry per member, in the members' order; an empty slot for a member the catalogue
    // does not sell.
    std::vector<std::optional<SkinStoreData>> getSkinsStoreData();
    std::vector<std::optional<TrailStoreData>> getTrailsStoreData();
    std::vector<std::optional<ColorSetStoreData>> getColorSetsStoreData();
    std::optional<SkinStoreData> getSkinInfo(Skins skinName);
    std::optional<TrailStoreData> getTrailInfo(Trails trailName);
    std::optional<ColorSetStoreData> getColorSetInfo(ColorSets colorSetName);

    // The current choice; with none stored yet, the default is stored and applied first.
    Skins getCurrentSkin();
    Trails getCurrentTrail();
    ColorSets getCurrentColorSet();
    // Makes the item the current choice, stores it and applies it; ownership is not tested.
    void setCurrenSkin(Skins skinName);
    void setCurrenTrail(Trails trailName);
    void setCurrenColorSet(ColorSets colorSetName);

    // May the item be bought now: not owned, and the balance reaches its price.
    bool checkCurrency(Skins id);
    bool checkCurrency(Trails id);
    bool checkCurrency(ColorSets id);
    // Buys the item with gems without selecting it; true when bought. Errors of the data file
    // reach the caller.
    bool purchaseSkin(Skins skinName);
    bool purchaseTrail(Trails trailName);
    bool purchaseColorSet(ColorSets colorSetName);

    // Puts the skin on every entry of skinableObjects, in list order.
    void setGameSkin(Skins skinName);

private:
    template <class Id>
    auto buyable(Id id);
    template <class Id>
    bool purchase(Id id);
    template <class Id>
    bool check(Id id);
};

} // namespace updraft
