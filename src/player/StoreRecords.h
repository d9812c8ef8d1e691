/*
 * Plain value records that carry one item's picture, price and state to the store screen. Each is
 * filled in a single setInfo call and holds copies, so it does not follow later purchases or
 * selections; ask the catalogue again after either.
 */
#pragma once

#include "player/Cosmetics.h"

#include <cstdint>
#include <string>

namespace updraft {

// What the store screen shows of one item, built fresh by the catalogue on every request.
// `storeSprite` is the store picture's asset name.
struct SkinStoreData {
    Skins skin = Skins::MainSkin;
    std::string storeSprite;
    int32_t price = 0;
    bool owned = false;
    bool isShape = false;
    bool selected = false;

    // Three bools stand side by side in the order shape, owned, selected; swapping them at a call
    // still compiles.
    void setInfo(Skins skinId, std::string sprite, int32_t itemPrice, bool shape, bool isOwned, bool isSelected) {
        skin = skinId;
        storeSprite = std::move(sprite);
        price = itemPrice;
        isShape = shape;
        owned = isOwned;
        selected = isSelected;
    }
};

// Has no shape flag, since only skins are split by shape.
struct TrailStoreData {
    Trails trail = Trails::MainTrail;
    std::string storeSprite;
    int32_t price = 0;
    bool owned = false;
    bool selected = false;

    void setInfo(Trails trailId, std::string sprite, int32_t itemPrice, bool isOwned, bool isSelected) {
        trail = trailId;
        storeSprite = std::move(sprite);
        price = itemPrice;
        owned = isOwned;
        selected = isSelected;
    }
};

struct ColorSetStoreData {
    ColorSets colorSet = ColorSets::MainColor;
    std::string storeSprite;
    int32_t price = 0;
    bool owned = false;
    bool selected = false;

    // Sets every field, so a reused record keeps nothing of its previous item.
    void setInfo(ColorSets setId, std::string sprite, int32_t itemPrice, bool isOwned, bool isSelected) {
        colorSet = setId;
        storeSprite = std::move(sprite);
        price = itemPrice;
        owned = isOwned;
        selected = isSelected;
    }
};

} // namespace updraft
