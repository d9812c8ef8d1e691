#pragma once

#include "player/Cosmetics.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace updraft {

// One item for sale: its store picture (an asset name, "art/store/skins/Cloud.png"), its price
// in gems and, for skins, whether it belongs on the shapes tab.
struct Item {
    std::string itemImage;
    int32_t itemPrice = 0;
    bool isShape = false;
};
struct SkinItem : Item {
    Skins ID = Skins::MainSkin;
};
struct TrailItem : Item {
    Trails ID = Trails::MainTrail;
};
struct ColorSetItem : Item {
    ColorSets ID = ColorSets::MainColor;
};

// The three catalogue assets. The order of `items` does not matter: lookups are by ID.
struct StoreSkins {
    std::string itemsType; // a descriptive label only
    std::vector<SkinItem> items;
};
struct StoreTrails {
    std::string itemsType;
    std::vector<TrailItem> items;
};
struct StoreColorSets {
    std::string itemsType;
    std::vector<ColorSetItem> items;
};

// The catalogue's content, read from data/store.json:
//   {"StoreSkins": {"itemsType": "Skins",
//                   "items": [{"ID": "Cloud", "itemImage": "art/store/skins/Cloud.png",
//                              "itemPrice": 150, "isShape": false}, ...]},
//    "StoreTrails": {...}, "StoreColorSets": {...}}
// An ID must be a member of its enumeration and appear once; a price is a whole number of gems
// from 0; "isShape" may be left out (false) and is only allowed on skins.
struct StoreCatalogue {
    StoreSkins storeSkins;
    StoreTrails storeTrails;
    StoreColorSets storeColorsets;

    // Parses a catalogue file; throws ContentError naming `source` and the faulty field.
    static StoreCatalogue fromJson(std::string_view text, const std::string& source);
    static StoreCatalogue load(std::string_view assetName);
    // The game's catalogue (data/store.json), loaded on first use and kept.
    static const StoreCatalogue& shared();
};

} // namespace updraft
