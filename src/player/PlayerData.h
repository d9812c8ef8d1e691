#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace updraft {

// A list of cosmetic names as the player data file keeps it: besides the names, the capacity of
// its backing array (0 for a new list, 4 after the first add, doubling when full) and its change
// counter (one per add). Both are stored in the file and kept across a read and a write.
class NameList {
public:
    NameList() = default;
    NameList(std::initializer_list<std::string> names);
    // A list as a file holds it; capacity is at least the number of names.
    static NameList restored(std::vector<std::string> names, int32_t capacity, int32_t version);

    void add(std::string name);
    bool contains(std::string_view name) const;
    const std::vector<std::string>& items() const { return names; }
    size_t size() const { return names.size(); }
    int32_t capacity() const { return slots; }
    int32_t version() const { return changes; }

    bool operator==(const NameList&) const = default;

private:
    std::vector<std::string> names;
    int32_t slots = 0;
    int32_t changes = 0;
};

// The player's lasting progress, kept in the player data file (DataManager) and carried as
// JSON by the progress backup. A new record has no date and three empty lists.
struct PlayerData {
    int32_t currency = 0;
    std::optional<std::string> dailyRewardDate; // day/month/year of the last daily check
    NameList skinOwned;                         // member names of Skins
    NameList trailOwned;                        // member names of Trails
    NameList colorOwned;                        // member names of ColorSets

    // The record the game starts with: no gems, an empty date, the free default of each list.
    static PlayerData defaultRecord();

    // One JSON object with no whitespace, keys in field order; an absent date is "".
    std::string toJson() const;
    // Matches keys by name, ignores unknown ones and leaves missing ones as a new record has
    // them. Throws std::runtime_error for text that is not such an object.
    static PlayerData fromJson(std::string_view json);

    bool operator==(const PlayerData&) const = default;
};

} // namespace updraft
