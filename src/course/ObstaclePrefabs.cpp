/*
 * Turns the table of obstacle kinds and the outline file into prefabs. Parsed outlines are matched
 * to kinds by name, then each kind's sprite, details and collider corners are settled once, at
 * registration, and kept in the prefab's factory, so the factory itself loads no art. Art falls
 * back to a plain rectangle and an outline to a box, so a kind is registered even when its data is
 * missing. Registration has to come before the first spawn by name.
 */
#include "ObstaclePrefabs.h"

#include "course/ColorPalette.h"
#include "course/ComponentsHider.h"
#include "course/ContentReader.h"
#include "course/Obstacle.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Prefabs.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/RigidBody2D.h"
#include "platform/render/Assets.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"

#include <array>
#include <cmath>
#include <optional>

namespace updraft {

namespace {

// Speeds set the pace of each kind: slow, wide drifters (satellites, astronauts) against fast,
// narrow darts (missiles). The art faces +x and the speeds are negative: a mirrored Left row
// flies left, nose first, from the right edge, and a Right row (speed negated) flies right
// from the left edge.
constexpr std::array<ObstacleKind, 8> kinds{{
    {"Plane", -3.0f, "art/obstacles/plane.png", {2.2f, 1.0f}},
    {"Missile", -4.2f, "art/obstacles/missile.png", {1.8f, 0.64f}},
    {"HomingMissile", -5.0f, "art/obstacles/homing_missile.png", {2.0f, 0.84f}},
    {"Satellite", -2.4f, "art/obstacles/satellite.png", {2.3f, 1.2f}},
    {"Astronaut", -2.0f, "art/obstacles/astronaut.png", {1.5f, 1.7f}},
    {"Asteroid", -3.4f, "art/obstacles/asteroid.png", {1.7f, 1.5f}},
    {"AlienSaucer", -3.8f, "art/obstacles/alien_saucer.png", {2.3f, 1.1f}},
    {"AlienBlob", -2.8f, "art/obstacles/alien_blob.png", {1.6f, 1.5f}},
}};

// Pixels a world unit of the plain rectangles that stand in for missing art.
constexpr float plainPixelsPerUnit = 40;

// The texture is white so that the material's tint decides the colour. A 2.2 x 1.0 kind gives 88 x
// 40 pixels; the scale is taken from the rounded width, so the world width stays size.x. That
// width must be above zero, as it is the divisor.
Sprite plainSprite(Vec2 size) {
    int w = std::max(1, static_cast<int>(std::lround(size.x * plainPixelsPerUnit)));
    int h = std::max(1, static_cast<int>(std::lround(size.y * plainPixelsPerUnit)));
    std::vector<uint8_t> white(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 255);
    Sprite sprite = Sprite::of(Texture::fromPixels(w, h, white.data(), "plain obstacle"));
    sprite.pixelsPerUnit = static_cast<float>(w) / size.x;
    return sprite;
}

// The picture of a kind: its outline's art scaled to the outline's size, else its default art
// at the art pipeline's scale, else a plain rectangle.
Sprite spriteFor(const ObstacleKind& kind, const ObstacleShape* shape) {
    // An outline's art path replaces the kind's own: when that file is absent the result is a
    // rectangle, not the kind's default art.
    const std::string art = shape ? shape->art : kind.art;
    if (!Assets::exists(art)) {
        logLine(std::string("obstacle ") + kind.name + ": no art at " + art + ", drawn as a plain rectangle");
        return plainSprite(shape ? shape->size : kind.fallbackSize);
    }
    Sprite sprite;
    try {
        sprite = Sprite::load(art);
    } catch (const std::runtime_error& e) {
        logLine(std::string("obstacle ") + kind.name + ": " + e.what() + ", drawn as a plain rectangle");
        return plainSprite(shape ? shape->size : kind.fallbackSize);
    }
    // Only the width sets the scale: 280 pixels for a size of 1.4 give 200 pixels per unit. The
    // height follows from the picture's proportions, so art and size must share them for the
    // polygon to fit.
    if (shape && shape->size.x > 0 && sprite.rect.width > 0)
        sprite.pixelsPerUnit = static_cast<float>(sprite.rect.width) / shape->size.x;
    return sprite;
}

// The kind's own colours, drawn untinted over its silhouette at the same place and scale:
// "art/obstacles/plane.png" has its details in "art/obstacles/accents/plane.png".
std::optional<Sprite> accentFor(const std::string& art, const Sprite& silhouette) {
    const size_t slash = art.rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    const std::string accentArt = art.substr(0, slash) + "/accents" + art.substr(slash);
    if (!Assets::exists(accentArt)) return std::nullopt;
    try {
        Sprite accent = Sprite::load(accentArt);
        // Matches world widths whatever the resolutions: over a silhouette 200 pixels wide at 100
        // per unit (2 units), details 400 pixels wide get 200 per unit and also span 2 units.
        accent.pixelsPerUnit = silhouette.pixelsPerUnit * static_cast<float>(accent.rect.width) /
                               static_cast<float>(std::max(1, silhouette.rect.width));
        return accent;
    } catch (const std::runtime_error& e) {
        logLine(std::string("obstacle details: ") + e.what() + ", left out");
        return std::nullopt;
    }
}

std::vector<Vec2> outlineFor(const ObstacleKind& kind, const ObstacleShape* shape, const Sprite& sprite) {
    if (shape && shape->polygon.size() >= 3) return shape->polygon;
    // The corners run counter-clockwise from the bottom left; a 2.2 x 1.0 sprite gives x of -1.1
    // and 1.1, y of -0.5 and 0.5.
    Vec2 half = sprite.worldSize() * 0.5f;
    logLine(std::string("obstacle ") + kind.name + ": no outline, a box of its sprite's size is used");
    return {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
}

void registerKind(const ObstacleKind& kind, const ObstacleShape* shape) {
    Sprite sprite = spriteFor(kind, shape);
    std::optional<Sprite> accent = accentFor(shape ? shape->art : kind.art, sprite);
    std::vector<Vec2> outline = outlineFor(kind, shape, sprite);
    std::shared_ptr<Material> material = Material::shared(ColorPalette::obstacleMaterialName);
    std::string name = kind.name;
    float speed = kind.speed;
    // Captures by value: the factory outlives this call, and `shape` may point into a map that is
    // gone once registration returns.
    Prefabs::registerPrefab(name, [=](Transform* parent, std::string_view) -> GameObject& {
        GameObject& root = GameObject::create(name, parent);
        root.addComponent<RigidBody2D>(BodyType::Kinematic);
        Obstacle& obstacle = root.addComponent<Obstacle>();
        obstacle.speed = speed;
        GameObject& skin = GameObject::create(Obstacle::mainSkin, &root.transform());
        skin.setTag("Obstacle");
        SpriteRenderer& renderer = skin.addComponent<SpriteRenderer>(sprite);
        renderer.setMaterial(material);
        renderer.setSortingOrder(obstacleSortingOrder);
        if (accent) {
            // A child that `skins` does not list, so SectionLook::wear, which recolours only the
            // listed variants' own renderers, leaves it untinted.
            GameObject& details = GameObject::create("Details", &skin.transform());
            details.addComponent<SpriteRenderer>(*accent).setSortingOrder(obstacleSortingOrder + 1);
        }
        skin.addComponent<PolygonCollider2D>(outline);
        // Out of every camera's view the obstacle cannot be hit.
        skin.addComponent<ComponentsHider>();
        obstacle.skins.push_back({Obstacle::mainSkin, &skin});
        return root;
    });
}

Vec2 readPair(const ContentNode& node) {
    if (node.size() != 2) node.fail("expected [x, y]");
    return {node.at(0).number(), node.at(1).number()};
}

} // namespace

std::span<const ObstacleKind> obstacleKinds() { return kinds; }

// The match is exact and case-sensitive: "Plane" is a kind, "plane" is not.
bool isObstacleKind(std::string_view name) {
    for (const ObstacleKind& kind : kinds)
        if (name == kind.name) return true;
    return false;
}

// Works all or nothing: one faulty entry throws and drops those already read. Names that match no
// kind are accepted here and simply never looked up.
ObstacleShapes parseObstacleShapes(std::string_view text, const std::string& source) {
    nlohmann::json json = ContentNode::parse(text, source);
    ContentNode root(json, source);
    if (!json.is_object()) root.fail("expected an object of obstacle outlines");
    ObstacleShapes shapes;
    for (auto& [name, value] : json.items()) {
        ContentNode entry = root.member(name);
        entry.allowOnly({"art", "size", "polygon"});
        ObstacleShape shape;
        shape.art = entry.member("art").text();
        shape.size = readPair(entry.member("size"));
        // Zero must be refused as well, since the width later divides pixel counts to give a
        // sprite's scale.
        if (shape.size.x <= 0 || shape.size.y <= 0) entry.member("size").fail("needs a positive width and height");
        ContentNode polygon = entry.member("polygon");
        if (polygon.size() < 3) polygon.fail("needs at least three corners");
        for (size_t i = 0; i < polygon.size(); ++i) shape.polygon.push_back(readPair(polygon.at(i)));
        shapes.emplace(name, std::move(shape));
    }
    return shapes;
}

void registerObstaclePrefabs(const ObstacleShapes& shapes) {
    for (const ObstacleKind& kind : kinds) {
        auto it = shapes.find(kind.name);
        registerKind(kind, it == shapes.end() ? nullptr : &it->second);
    }
}

void registerObstaclePrefabs() {
    const std::string source = "data/obstacle_shapes.json";
    ObstacleShapes shapes;
    try {
        // The assignment happens only after a full parse, so on a ContentError `shapes` is still
        // empty and every kind is registered with a null shape. Exceptions of unrelated types pass
        // through.
        shapes = parseObstacleShapes(ContentNode::readAsset(source), source);
    } catch (const ContentError& e) {
        logLine(std::string(e.what()) + "; obstacles fall back to boxes");
    }
    registerObstaclePrefabs(shapes);
}

} // namespace updraft
