#pragma once

#include "course/ColorSample.h"

#include <string>
#include <string_view>
#include <vector>

namespace updraft {

// One colour set of the cosmetics catalogue and its samples, in the order the palette uses
// them (sample 0 is the set's base colour).
struct ColorSetData {
    std::string color; // the colour set's member name ("MainColor", "Color1" ...)
    std::vector<ColorSample> colorSample;
};

// The table from colour set to palette samples.
//
// File format (data/colors.json):
//   {"colors": [{"color": "MainColor",
//                "colorSample": [{"obstacleColor": "#2E4A7D", "backgroundColor": "#BFE6FF"}, ...]},
//               ...]}
// Colours are "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] with channels from 0 to 1. Every set
// needs at least one sample; a set named twice is an error.
struct ColorPalleteOption {
    std::vector<ColorSetData> colors;

    // The first entry for that colour set, or null.
    const ColorSetData* getColor(std::string_view colorSetData) const;

    // Parses a colour file; throws ContentError naming `source` and the faulty field.
    static ColorPalleteOption fromJson(std::string_view text, const std::string& source);
    static ColorPalleteOption load(std::string_view assetName);
    // The game's table (data/colors.json), loaded on first use and kept.
    static const ColorPalleteOption& shared();
};

} // namespace updraft
