#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace updraft {

// The cosmetic identifiers. A member's number is its value in the preferences store and its
// name, spelled exactly, its entry in the owned lists of the player data file; member 0 of
// each is the free default that every player owns. Whether a skin is a shape is its catalogue
// entry's business, not its name's.
enum class Skins : int32_t {
    MainSkin,
    Cloud,
    Flowers1,
    Flowers2,
    HappyFace,
    Lamp,
    Lines1,
    Lines2,
    ManyX,
    SadFace,
    Stairs1,
    Stairs2,
    FoxShape,
    StarShape,
    BuildingShape,
    CoalaShape,
    DigitalShape,
    HexagonShape,
    HorizontalShape,
    MashroomShape,
    OwlShape,
    PlanetShape,
    RacoonShape,
    UFOShape,
    VerticalShape,
    Corcular,
    Circus,
    Earth,
    Fantasy,
    Flowery,
    Generic,
    Kriskros,
    Skull,
    StrangeStar,
    Swirly,
    ZigZag,
    Alien1,
    Alien2,
};
enum class Trails : int32_t {
    MainTrail,
    BubblesTrail,
    DotsTrail,
    KrippleTrail,
    PuffTrail,
    RainTrail,
    RayTrail,
    RaysTrail,
    SmokeTrail,
    StrippedTrail,
    SwirveTrail,
};
enum class ColorSets : int32_t {
    MainColor,
    Color1,
    Color2,
    Color3,
    Color4,
    Color5,
    Color6,
    Color7,
    Color8,
    Color9,
    Color10,
    Color11,
    Color12,
    Color13,
    Color14,
    Color15,
    Color16,
    Color17,
    Color18,
};

// The member names of each enumeration, indexed by number.
template <class Id>
struct CosmeticMembers;
template <>
struct CosmeticMembers<Skins> {
    static constexpr std::array<std::string_view, 38> names{
        "MainSkin",        "Cloud",         "Flowers1",      "Flowers2",    "HappyFace",    "Lamp",
        "Lines1",          "Lines2",        "ManyX",         "SadFace",     "Stairs1",      "Stairs2",
        "FoxShape",        "StarShape",     "BuildingShape", "CoalaShape",  "DigitalShape", "HexagonShape",
        "HorizontalShape", "MashroomShape", "OwlShape",      "PlanetShape", "RacoonShape",  "UFOShape",
        "VerticalShape",   "Corcular",      "Circus",        "Earth",       "Fantasy",      "Flowery",
        "Generic",         "Kriskros",      "Skull",         "StrangeStar", "Swirly",       "ZigZag",
        "Alien1",          "Alien2"};
};
template <>
struct CosmeticMembers<Trails> {
    static constexpr std::array<std::string_view, 11> names{"MainTrail",  "BubblesTrail",  "DotsTrail",  "KrippleTrail",
                                                            "PuffTrail",  "RainTrail",     "RayTrail",   "RaysTrail",
                                                            "SmokeTrail", "StrippedTrail", "SwirveTrail"};
};
template <>
struct CosmeticMembers<ColorSets> {
    static constexpr std::array<std::string_view, 19> names{
        "MainColor", "Color1",  "Color2",  "Color3",  "Color4",  "Color5",  "Color6",  "Color7",  "Color8", "Color9",
        "Color10",   "Color11", "Color12", "Color13", "Color14", "Color15", "Color16", "Color17", "Color18"};
};

template <class Id>
constexpr int32_t memberCount() {
    return static_cast<int32_t>(CosmeticMembers<Id>::names.size());
}

// The member's name; "" for a number outside the enumeration.
template <class Id>
constexpr std::string_view memberName(Id id) {
    auto index = static_cast<size_t>(static_cast<int32_t>(id));
    return index < CosmeticMembers<Id>::names.size() ? CosmeticMembers<Id>::names[index] : std::string_view{};
}

// The member of that exact name.
template <class Id>
constexpr std::optional<Id> memberFromName(std::string_view name) {
    for (size_t i = 0; i < CosmeticMembers<Id>::names.size(); ++i)
        if (CosmeticMembers<Id>::names[i] == name) return static_cast<Id>(i);
    return std::nullopt;
}

// The member of that number.
template <class Id>
constexpr std::optional<Id> memberFromNumber(int32_t number) {
    if (number < 0 || number >= memberCount<Id>()) return std::nullopt;
    return static_cast<Id>(number);
}

} // namespace updraft
