/*
 * Stores a material's named colours, numbers and pictures in one map per kind, with the main
 * colour kept outside them and reached as "_Color". The getters fall back to a default and add no
 * entry. The setters raise a change counter, so a renderer can compare one number instead of every
 * value.
 */
#include "Material.h"

namespace updraft {

Material::Material(std::string name, Color color) : materialName(std::move(name)), mainColor(color) {}

std::shared_ptr<Material> Material::shared(std::string_view name) {
    // The map keeps its own reference to each material, so one that no renderer holds any more
    // still has its colours for the next caller.
    static std::map<std::string, std::shared_ptr<Material>, std::less<>> materials;
    auto it = materials.find(name);
    if (it == materials.end())
        it = materials.emplace(std::string(name), std::make_shared<Material>(std::string(name))).first;
    return it->second;
}

void Material::setColor(Color value) {
    mainColor = value;
    ++changes;
}

Color Material::getColor(std::string_view property) const {
    if (property == "_Color") return mainColor;
    auto it = colors.find(property);
    return it == colors.end() ? Color::white() : it->second;
}

void Material::setColor(std::string_view property, Color value) {
    // The other overload counts this change, so it is not counted again here.
    if (property == "_Color") return setColor(value);
    auto it = colors.find(property);
    if (it == colors.end())
        colors.emplace(std::string(property), value);
    else
        it->second = value;
    ++changes;
}

bool Material::hasProperty(std::string_view property) const {
    return property == "_Color" || colors.find(property) != colors.end();
}

void Material::setTintProperty(std::string property) {
    tintName = std::move(property);
    ++changes;
}

float Material::getFloat(std::string_view property) const {
    auto it = floats.find(property);
    return it == floats.end() ? 0.0f : it->second;
}

void Material::setFloat(std::string_view property, float value) {
    // Writing the value already stored leaves the counter alone, so repeating it each frame does
    // not look like a change. A first write counts, even of 0.
    auto it = floats.find(property);
    if (it == floats.end())
        floats.emplace(std::string(property), value);
    else if (it->second == value)
        return;
    else
        it->second = value;
    ++changes;
}

std::shared_ptr<Texture> Material::getTexture(std::string_view property) const {
    auto it = textures.find(property);
    return it == textures.end() ? nullptr : it->second;
}

void Material::setTexture(std::string_view property, std::shared_ptr<Texture> texture) {
    textures[std::string(property)] = std::move(texture);
    ++changes;
}

// A tint name with no stored colour gives white through getColor, not the main colour.
Color Material::tint() const { return tintName.empty() ? mainColor : getColor(tintName); }

} // namespace updraft
