/*
 * Checks how the store's JSON text becomes a StoreCatalogue and which texts are refused. Most
 * inputs come from catalogueWith, which wraps item text in the three assets a complete file needs,
 * so a case shows just the item it is about. The refusal table pairs each bad text with a piece of
 * the message it must produce.
 */
#include "player/StoreCatalogue.h"

#include "course/ExpectContentError.h"

#include <gtest/gtest.h>

using namespace updraft;

namespace {

// The item text is pasted between the brackets as it stands, so several items must bring their own
// commas, and an empty string gives an empty list. The colour sets are always empty here.
std::string catalogueWith(const std::string& skinItems, const std::string& trailItems = "") {
    return R"({"StoreSkins": {"itemsType": "Skins", "items": [)" + skinItems +
           R"(]}, "StoreTrails": {"itemsType": "Trails", "items": [)" + trailItems +
           R"(]}, "StoreColorSets": {"itemsType": "ColorSets", "items": []}})";
}

TEST(StoreCatalogue, readsEveryFieldAndLeavesTheShapeFlagOffWhenOmitted) {
    StoreCatalogue catalogue = StoreCatalogue::fromJson(
        catalogueWith(
            R"({"ID": "OwlShape", "itemImage": "art/store/skins/OwlShape.png", "itemPrice": 1800, "isShape": true},
                        {"ID": "Cloud", "itemImage": "art/store/skins/Cloud.png", "itemPrice": 100})",
            R"({"ID": "RainTrail", "itemImage": "art/store/trails/RainTrail.png", "itemPrice": 300})"),
        "store.json");
    // Stops the test before items[0] and items[1] are read from a list that is too short.
    ASSERT_EQ(catalogue.storeSkins.items.size(), 2u);
    EXPECT_EQ(catalogue.storeSkins.itemsType, "Skins");
    EXPECT_EQ(catalogue.storeSkins.items[0].ID, Skins::OwlShape);
    EXPECT_TRUE(catalogue.storeSkins.items[0].isShape);
    EXPECT_EQ(catalogue.storeSkins.items[0].itemPrice, 1800);
    EXPECT_FALSE(catalogue.storeSkins.items[1].isShape);
    EXPECT_EQ(catalogue.storeTrails.items.at(0).ID, Trails::RainTrail);
    EXPECT_EQ(catalogue.storeTrails.items[0].itemImage, "art/store/trails/RainTrail.png");
}

TEST(StoreCatalogue, badFilesNameTheFieldAtFault) {
    // Shared by the cases whose fault lies elsewhere, so that a missing picture cannot be what
    // gets them refused.
    const std::string picture = R"("itemImage": "a.png")";
    struct Case {
        std::string text;
        std::string message;
        const char* why;
    };
    // For a duplicate the message names the second listing, items[1], as the first one was still
    // valid when it was read.
    const Case cases[] = {
        {catalogueWith(R"({"ID": "Clowd", )" + picture + R"(, "itemPrice": 1})"),
         "StoreSkins.items[0].ID: \"Clowd\" is not one of the members", "a misspelt member is not silently dropped"},
        {catalogueWith(R"({"ID": "Cloud", )" + picture + R"(, "itemPrice": 1}, {"ID": "Cloud", )" + picture +
                       R"(, "itemPrice": 2})"),
         "StoreSkins.items[1].ID: \"Cloud\" is listed twice", "two prices for one item"},
        {catalogueWith(R"({"ID": "Cloud", )" + picture + R"(, "itemPrice": -5})"), "cannot be negative",
         "a negative price would pay the player"},
        {catalogueWith(R"({"ID": "Cloud", )" + picture + R"(, "itemPrice": 1.5})"), "itemPrice",
         "prices are whole gems"},
        {catalogueWith(R"({"ID": "Cloud", "itemImage": "", "itemPrice": 1})"), "needs the store picture",
         "every tile has a picture"},
        {catalogueWith(R"({"ID": "Cloud", )" + picture + "}"), "itemPrice", "the price is required"},
        {catalogueWith("", R"({"ID": "DotsTrail", )" + picture + R"(, "itemPrice": 1, "isShape": true})"), "isShape",
         "only skins can be shapes"},
        {R"({"StoreSkins": {"itemsType": "Skins", "items": []}})", "StoreTrails", "every asset is required"},
        {"{\"StoreSkins\": ", "line 1", "a syntax error names its place"},
    };
    for (const Case& c : cases)
        test::expectContentError([&] { StoreCatalogue::fromJson(c.text, "store.json"); }, c.message, c.why);
}

} // namespace
