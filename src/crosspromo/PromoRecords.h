#pragma once

#include <optional>
#include <string>
#include <vector>

namespace updraft {

// One promoted game as the promotion server's list file carries it. File names are names in
// the data folder, the same ones the server serves under the game's folder.
struct PromoGameData {
    std::string folderName;
    std::string appName;
    std::string videoClip;         // the clip's file name
    std::string videoPreviewImage; // the picture shown until the clip plays
    std::string iconImage;
    std::string bannerImage;
    std::string iOSUrl; // store pages
    std::string androidUrl;
    std::string iOSBundleId;
    std::string androidBundleId; // the id the promotion events carry
};

// A promoted game on the device: its data and which of its files are there to be shown.
struct PromoGame {
    bool clipAvailable = false;
    bool iconImageAvailable = false;
    bool bannerImageAvailable = false;
    bool previewImageAvailable = false;
    PromoGameData gameData;
};

// The root of the list file.
struct PromoGameDataCollection {
    std::vector<PromoGameData> promoGameData;
};

// The maker-wide promotion of the global file, with what the device knows about it.
struct GlobalGameData {
    std::string folderName;
    std::string appName;
    std::string largeImage;
    std::string iconImage;
    std::string iOSUrl;
    std::string androidUrl;
    std::string iOSBundleId;
    std::string androidBundleId;
    bool largeImageAvailable = false;
    bool iconImageAvailable = false;
    bool shownToPlayer = false;
};

enum class AssetType { video = 0, previewImage = 1, bannerImage = 2, iconImage = 3, largeImage = 4 };
enum class ColorType { primary = 0, secondary = 1, logo = 2, text = 3 };

// The type's name as the log lines spell it ("video", "previewImage").
const char* assetTypeName(AssetType type);

// Decodes the list and the global file. Members are matched by name; a missing member stays
// empty and unknown ones are skipped. A text that is not JSON, a root that is not an object,
// or a member of another kind than the record's gives nullopt and the reason in `error`.
std::optional<PromoGameDataCollection> decodePromoGameList(const std::string& text, std::string& error);
std::optional<GlobalGameData> decodeGlobalGame(const std::string& text, std::string& error);

} // namespace updraft
