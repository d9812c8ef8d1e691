/*
 * Turns the promotion server's JSON into records. Inside, the helpers throw with a readable reason
 * as soon as something has the wrong kind; the two public decoders catch that and hand it back as
 * text, so callers deal with an empty result and not with exceptions.
 */
#include "PromoRecords.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace updraft {

namespace {

using nlohmann::json;

// Leaves the field as it was when the member is missing or null. Any other kind throws: an
// "appName" of 5 gives the reason "appName" is not text, with the member's name in quotes.
void readText(const json& object, const char* member, std::string& field) {
    auto it = object.find(member);
    if (it == object.end() || it->is_null()) return;
    if (!it->is_string()) throw std::runtime_error(std::string("\"") + member + "\" is not text");
    field = it->get<std::string>();
}

PromoGameData gameOf(const json& object) {
    // One bad entry fails the whole list, because the exception leaves the loop in
    // decodePromoGameList.
    if (!object.is_object()) throw std::runtime_error("an entry of \"promoGameData\" is not an object");
    PromoGameData game;
    readText(object, "folderName", game.folderName);
    readText(object, "appName", game.appName);
    readText(object, "videoClip", game.videoClip);
    readText(object, "videoPreviewImage", game.videoPreviewImage);
    readText(object, "iconImage", game.iconImage);
    readText(object, "bannerImage", game.bannerImage);
    readText(object, "iOSUrl", game.iOSUrl);
    readText(object, "androidUrl", game.androidUrl);
    readText(object, "iOSBundleId", game.iOSBundleId);
    readText(object, "androidBundleId", game.androidBundleId);
    return game;
}

json parseObject(const std::string& text) {
    // The last argument turns the parser's exceptions off; bad text comes back as a discarded
    // value, tested next.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) throw std::runtime_error("not JSON");
    if (!root.is_object()) throw std::runtime_error("the root is not an object");
    return root;
}

} // namespace

const char* assetTypeName(AssetType type) {
    switch (type) {
    case AssetType::video: return "video";
    case AssetType::previewImage: return "previewImage";
    case AssetType::bannerImage: return "bannerImage";
    case AssetType::iconImage: return "iconImage";
    case AssetType::largeImage: return "largeImage";
    }
    return "asset";
}

std::optional<PromoGameDataCollection> decodePromoGameList(const std::string& text, std::string& error) {
    try {
        json root = parseObject(text);
        PromoGameDataCollection collection;
        auto list = root.find("promoGameData");
        // A missing or null list is a success with no games, and setUpGames then empties its own
        // list.
        if (list != root.end() && !list->is_null()) {
            if (!list->is_array()) throw std::runtime_error("\"promoGameData\" is not a list");
            for (const json& entry : *list) collection.promoGameData.push_back(gameOf(entry));
        }
        return collection;
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
}

std::optional<GlobalGameData> decodeGlobalGame(const std::string& text, std::string& error) {
    try {
        json root = parseObject(text);
        GlobalGameData global;
        // The three flags of the record are not read from the text; they stay false until
        // TarvoCrossPromo sets them.
        readText(root, "folderName", global.folderName);
        readText(root, "appName", global.appName);
        readText(root, "largeImage", global.largeImage);
        readText(root, "iconImage", global.iconImage);
        readText(root, "iOSUrl", global.iOSUrl);
        readText(root, "androidUrl", global.androidUrl);
        readText(root, "iOSBundleId", global.iOSBundleId);
        readText(root, "androidBundleId", global.androidBundleId);
        return global;
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
}

} // namespace updraft
