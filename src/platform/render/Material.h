#pragma once

#include "platform/core/Math.h"
#include "platform/render/Texture.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace updraft {

// How a drawn picture combines with what is already on screen.
enum class BlendMode {
    Alpha,    // ordinary transparency
    Additive, // light: glows, sparks
};

// A shared look: a main colour, named colour properties ("_EmisColor", "_TintColor") and a
// blend mode. Renderers hold materials by shared pointer, so one change recolours every
// object drawn with the material at once. Which colour tints the drawing is the main colour
// unless the material is told to use one of its named properties (tintProperty).
class Material {
public:
    explicit Material(std::string name = {}, Color color = Color::white());

    // The process-wide material of this name, made white on first use. Scene builders hand the
    // same one to every object that shares it; like art, it outlives scene loads.
    static std::shared_ptr<Material> shared(std::string_view name);

    const std::string& name() const { return materialName; }

    Color color() const { return mainColor; }
    void setColor(Color value);
    // Named colour properties; "_Color" is the main colour. An unset property reads white.
    Color getColor(std::string_view property) const;
    void setColor(std::string_view property, Color value);
    bool hasProperty(std::string_view property) const;

    // The property whose colour tints drawings ("" or "_Color": the main colour).
    const std::string& tintProperty() const { return tintName; }
    void setTintProperty(std::string property);
    // The colour drawings are multiplied by.
    Color tint() const;

    BlendMode blendMode() const { return blend; }
    void setBlendMode(BlendMode mode) {
        blend = mode;
        ++changes;
    }
    // An optional picture for renderers that have none of their own (particles, trails).
    const std::shared_ptr<Texture>& texture() const { return mainTexture; }
    void setTexture(std::shared_ptr<Texture> texture) {
        mainTexture = std::move(texture);
        ++changes;
    }

    // Named number and picture properties ("_Blend", "_Preview") for drawings that mix
    // pictures; an unset number reads 0, an unset picture null.
    float getFloat(std::string_view property) const;
    void setFloat(std::string_view property, float value);
    std::shared_ptr<Texture> getTexture(std::string_view property) const;
    void setTexture(std::string_view property, std::shared_ptr<Texture> texture);

    // Increments with every change, for renderers that cache what they draw.
    uint32_t version() const { return changes; }

private:
    std::string materialName;
    Color mainColor;
    std::map<std::string, Color, std::less<>> colors;
    std::map<std::string, float, std::less<>> floats;
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures;
    std::string tintName;
    BlendMode blend = BlendMode::Alpha;
    std::shared_ptr<Texture> mainTexture;
    uint32_t changes = 0;
};

} // namespace updraft
