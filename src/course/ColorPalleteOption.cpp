/*
 * Reads colour sets from JSON into a table and finds them by name. load fetches the asset's text
 * and fromJson checks it field by field; the first fault throws, so a caller never receives a
 * partly read table.
 */
#include "ColorPalleteOption.h"

#include "course/ContentReader.h"

namespace updraft {

const ColorSetData* ColorPalleteOption::getColor(std::string_view colorSetData) const {
    for (const ColorSetData& set : colors)
        if (set.color == colorSetData) return &set;
    // A found set is returned as a pointer into the vector, so it holds only while the table lives
    // and its list is unchanged.
    return nullptr;
}

ColorPalleteOption ColorPalleteOption::fromJson(std::string_view text, const std::string& source) {
    nlohmann::json json = ContentNode::parse(text, source);
    // Nodes only point into the parsed tree, so `json` has to stay alive until the loops are done.
    ContentNode root(json, source);
    root.allowOnly({"colors"});
    ContentNode sets = root.member("colors");
    ColorPalleteOption table;
    for (size_t i = 0; i < sets.size(); ++i) {
        ContentNode set = sets.at(i);
        set.allowOnly({"color", "colorSample"});
        ColorSetData data;
        data.color = set.member("color").text();
        // The table holds just the sets read so far, so this finds an earlier entry of the same
        // name.
        if (table.getColor(data.color)) set.member("color").fail("\"" + data.color + "\" is listed twice");
        ContentNode samples = set.member("colorSample");
        for (size_t k = 0; k < samples.size(); ++k) {
            ContentNode entry = samples.at(k);
            entry.allowOnly({"obstacleColor", "backgroundColor"});
            data.colorSample.push_back(
                {entry.member("obstacleColor").color(), entry.member("backgroundColor").color()});
        }
        if (data.colorSample.empty()) samples.fail("needs at least one sample");
        table.colors.push_back(std::move(data));
    }
    return table;
}

ColorPalleteOption ColorPalleteOption::load(std::string_view assetName) {
    return fromJson(ContentNode::readAsset(assetName), std::string(assetName));
}

const ColorPalleteOption& ColorPalleteOption::shared() {
    // If loading throws, the static stays uninitialised and the next call tries again.
    static const ColorPalleteOption table = load("data/colors.json");
    return table;
}

} // namespace updraft
