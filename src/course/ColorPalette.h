#pragma once

#include "course/ColorSample.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <memory>
#include <vector>

namespace updraft {

class Material;

// Colours the world's shared materials from the chosen colour set: sample 0 when it starts,
// then, as the score climbs, a blend of changeRange points to a new random sample at the start
// of every cycle of scoreLimit points.
class ColorPalette : public Component {
public:
    // Names of the shared materials (Material::shared) that the world is drawn with.
    static constexpr const char* backgroundMaterialName = "Background";
    static constexpr const char* obstacleMaterialName = "Obstacles";
    static constexpr const char* starsMaterialName = "Stars";
    static constexpr const char* cloudsMaterialName = "CloudParticles";

    std::shared_ptr<Material> backgroundColor; // main colour: the background colour
    std::shared_ptr<Material> obstaclesColor;  // main colour: the obstacle colour
    std::shared_ptr<Material> starsColor;      // "_EmisColor": the background colour
    std::shared_ptr<Material> cloudsParticle;  // "_TintColor": sample 0's background colour
    int32_t scoreLimit = 0;                    // score points per colour cycle
    int32_t changeRange = 0;                   // points one blend lasts; 0 < changeRange < scoreLimit
    float scoreCounter = 0;                    // points into the current cycle; starts at -scoreLimit
    std::vector<ColorSample> colors;           // sample 0 is the set's base colour
    int32_t currentColor = 0;                  // blended from
    int32_t nextColor = 0;                     // blended to

    void start() override;

    // Applies sample 0 and restarts the cycle; an empty sample list throws and changes nothing.
    void initColorPallete();
    void setColorPallete(std::vector<ColorSample> samples);
    // Advances by score points; called with every score increment.
    void worldColorChange(float addedValue);
    // The obstacle colour of the sample blended from.
    Color getForgroundColor() const;

private:
    void apply(Color background, Color obstacle);
};

} // namespace updraft
