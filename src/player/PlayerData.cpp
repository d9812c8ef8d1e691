/*
 * Builds and grows name lists and turns a player record into JSON and back. Reading starts from an
 * empty record and fills in the keys it finds, so a thrown error never exposes a half-filled one.
 * JSON carries the names alone: a list read back gets its capacity and change counter from fresh
 * add calls, whereas restored keeps the numbers a file gave it.
 */
#include "PlayerData.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace updraft {

NameList::NameList(std::initializer_list<std::string> initial) {
    for (const std::string& name : initial) add(name);
}

NameList NameList::restored(std::vector<std::string> names, int32_t capacity, int32_t version) {
    NameList list;
    // Raised to the number of names if lower, as add only notices a full list when size and slots
    // are equal.
    list.slots = std::max(capacity, static_cast<int32_t>(names.size()));
    list.names = std::move(names);
    list.changes = version;
    return list;
}

void NameList::add(std::string name) {
    // Grows 0, 4, 8, 16; a restored capacity of 6 goes to 12. Duplicates are not turned away.
    if (names.size() == static_cast<size_t>(slots)) slots = slots == 0 ? 4 : slots * 2;
    names.push_back(std::move(name));
    // The counter wraps as the file's 32-bit field does.
    changes = static_cast<int32_t>(static_cast<uint32_t>(changes) + 1);
}

bool NameList::contains(std::string_view name) const {
    return std::find(names.begin(), names.end(), name) != names.end();
}

PlayerData PlayerData::defaultRecord() {
    PlayerData data;
    data.dailyRewardDate = "";
    // Leaves each list with one name, capacity 4 and change counter 1.
    data.skinOwned.add("MainSkin");
    data.trailOwned.add("MainTrail");
    data.colorOwned.add("MainColor");
    return data;
}

std::string PlayerData::toJson() const {
    // ordered_json keeps the keys in field order.
    nlohmann::ordered_json json;
    json["currency"] = currency;
    // An absent date comes back from fromJson as an empty string, so the two records are not equal
    // after a round trip.
    json["dailyRewardDate"] = dailyRewardDate.value_or("");
    json["skinOwned"] = skinOwned.items();
    json["trailOwned"] = trailOwned.items();
    json["colorOwned"] = colorOwned.items();
    return json.dump();
}

namespace {

NameList namesFrom(const nlohmann::json& value, const char* key) {
    if (!value.is_array()) throw std::runtime_error(std::string("\"") + key + "\" is not an array");
    NameList list;
    for (const auto& name : value) {
        if (!name.is_string())
            throw std::runtime_error(std::string("\"") + key + "\" holds something that is not a string");
        // Five names end up with capacity 8 and change counter 5.
        list.add(name.get<std::string>());
    }
    return list;
}

} // namespace

PlayerData PlayerData::fromJson(std::string_view text) {
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) throw std::runtime_error("the record is not valid JSON");
    if (!json.is_object()) throw std::runtime_error("the record is not a JSON object");
    PlayerData data;
    if (auto it = json.find("currency"); it != json.end()) {
        // Refuses 3.0 as well as 2147483648, which get<int32_t>() would otherwise convert without
        // complaint.
        if (!it->is_number_integer() || *it < INT32_MIN || *it > INT32_MAX)
            throw std::runtime_error("\"currency\" is not a 32-bit integer");
        data.currency = it->get<int32_t>();
    }
    if (auto it = json.find("dailyRewardDate"); it != json.end()) {
        if (!it->is_string()) throw std::runtime_error("\"dailyRewardDate\" is not a string");
        data.dailyRewardDate = it->get<std::string>();
    }
    if (auto it = json.find("skinOwned"); it != json.end()) data.skinOwned = namesFrom(*it, "skinOwned");
    if (auto it = json.find("trailOwned"); it != json.end()) data.trailOwned = namesFrom(*it, "trailOwned");
    if (auto it = json.find("colorOwned"); it != json.end()) data.colorOwned = namesFrom(*it, "colorOwned");
    return data;
}

} // namespace updraft
