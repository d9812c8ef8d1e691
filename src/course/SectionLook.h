#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace updraft {

class SpriteRenderer;

// Where a level of the climb is, as its sections show it. The world keeps its two palette
// colours: below the atmosphere's edge the sky is the background colour and the obstacles the
// obstacle colour; above it the two change places, so the sky is the deep colour, the
// obstacles and the stars the light one, and every pair of colours that reads on a day sky
// reads on the night sky as well.
struct SkyLook {
    const char* name;
    bool darkSky; // the sky in the obstacle colour, the obstacles in the background colour
    float shade;  // the sky's colour times this
    float veil;   // share of the other colour laid over the sky (dusk's deepening)
    int clouds;   // how many of the section's clouds show (none above the atmosphere)
    bool stars;   // the section's stars show
};

// The looks in the order of the climb: "low", "high", "dusk", "night", "orbit", "deep".
std::span<const SkyLook> skyLooks();
// The look of that name, or nullptr.
const SkyLook* findSkyLook(std::string_view name);

// On each section of the course: dresses the section in its level's look whenever it is
// filled, the sky, its veil, the clouds and stars, and the obstacles just placed on it.
class SectionLook : public Component {
public:
    SpriteRenderer* sky = nullptr;       // the section's sky art
    SpriteRenderer* veil = nullptr;      // a plain fill over the sky, in the other colour
    SpriteRenderer* seam = nullptr;      // sky colour under the seam with the section below
    SpriteRenderer* band = nullptr;      // fades the sky below into this one, under the seam
    std::vector<SpriteRenderer*> clouds; // near to far
    std::vector<SpriteRenderer*> stars;
    std::string current = "low";

    // An unknown name wears the first look. `lookBelow` is the look of the section under this
    // one: where it differs, a band over the top of that section blends its sky into this one.
    void wear(std::string_view lookName, std::string_view lookBelow);
    // The colour the section's sky shows: its material's, in the look's shade.
    Color skyColor() const;
    // Makes the sky and its fills at least `width` world units wide about their centre.
    void coverWidth(float width);
};

} // namespace updraft
