/*
 * Turns the store's JSON into three typed item lists, rejecting faulty content while loading so
 * that lookups need not check it again. fromJson hands each section to one shared reader, load
 * adds reading the asset, and shared keeps a single catalogue for the whole program.
 */
#include "StoreCatalogue.h"

#include "course/ContentReader.h"

#include <set>

namespace updraft {

namespace {

// Entries keep the order of the file. The first fault ends the reading, so no partly filled list
// is returned.
template <class Id, class Entry>
std::vector<Entry> readItems(const ContentNode& asset, std::string& itemsType, bool shapesAllowed) {
    asset.allowOnly({"itemsType", "items"});
    itemsType = asset.member("itemsType").text();
    ContentNode items = asset.member("items");
    std::vector<Entry> entries;
    std::set<Id> seen;
    for (size_t i = 0; i < items.size(); ++i) {
        ContentNode item = items.at(i);
        if (shapesAllowed)
            item.allowOnly({"ID", "itemImage", "itemPrice", "isShape"});
        else
            item.allowOnly({"ID", "itemImage", "itemPrice"});
        Entry entry;
        // The node is kept beside its text so that a failure can be reported against this very
        // field; image and price do the same.
        ContentNode id = item.member("ID");
        std::string name = id.text();
        std::optional<Id> member = memberFromName<Id>(name);
        if (!member) id.fail("\"" + name + "\" is not one of the members");
        // insert reports false for an ID already seen. Lookups by ID stop at the first match, so a
        // second entry would never be found.
        if (!seen.insert(*member).second) id.fail("\"" + name + "\" is listed twice");
        entry.ID = *member;
        ContentNode image = item.member("itemImage");
        entry.itemImage = image.text();
        if (entry.itemImage.empty()) image.fail("needs the store picture's asset name");
        ContentNode price = item.member("itemPrice");
        entry.itemPrice = price.wholeNumber();
        if (entry.itemPrice < 0) price.fail("a price cannot be negative");
        // Trails and colour sets cannot get here with the key, because allowOnly has already
        // refused it.
        if (item.has("isShape")) entry.isShape = item.member("isShape").boolean();
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace

StoreCatalogue StoreCatalogue::fromJson(std::string_view text, const std::string& source) {
    nlohmann::json json = ContentNode::parse(text, source);
    ContentNode root(json, source);
    root.allowOnly({"StoreSkins", "StoreTrails", "StoreColorSets"});
    StoreCatalogue catalogue;
    catalogue.storeSkins.items =
        readItems<Skins, SkinItem>(root.member("StoreSkins"), catalogue.storeSkins.itemsType, true);
    catalogue.storeTrails.items =
        readItems<Trails, TrailItem>(root.member("StoreTrails"), catalogue.storeTrails.itemsType, false);
    catalogue.storeColorsets.items =
        readItems<ColorSets, ColorSetItem>(root.member("StoreColorSets"), catalogue.storeColorsets.itemsType, false);
    return catalogue;
}

StoreCatalogue StoreCatalogue::load(std::string_view assetName) {
    return fromJson(ContentNode::readAsset(assetName), std::string(assetName));
}

const StoreCatalogue& StoreCatalogue::shared() {
    // Initialised once, even with several threads calling. If loading throws, nothing is kept and
    // the next call tries again.
    static const StoreCatalogue catalogue = load("data/store.json");
    return catalogue;
}

} // namespace updraft
