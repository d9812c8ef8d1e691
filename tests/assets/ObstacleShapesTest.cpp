/*
 * Checks the obstacle outlines in the shape data against the art they stand for and against what
 * the physics collider makes of them. loadShapes pairs each outline with its texture, and the
 * tests then look at the names, the geometry of the corners, the overlap with opaque pixels and
 * the convex pieces. Outlines are in world units around the sprite's centre with y up, and alphaAt
 * turns such a point into a pixel. Counter-clockwise order matters throughout, because signedArea
 * and cross are positive for it.
 */
#include "platform/physics/PolygonCollider2D.h"
#include "platform/render/Assets.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace updraft;

namespace {

using Polygon = std::vector<Vec2>;

struct ObstacleShape {
    std::string name;
    std::shared_ptr<Texture> art;
    Vec2 size;
    Polygon polygon;
};

// Reads the file afresh on each call. Malformed JSON, or a shape lacking a key, throws out of
// parse or at and fails the calling test.
std::vector<ObstacleShape> loadShapes() {
    std::ifstream in(Assets::path("data/obstacle_shapes.json"));
    auto document = nlohmann::json::parse(in);
    std::vector<ObstacleShape> list;
    for (const auto& [name, shape] : document.items()) {
        ObstacleShape entry{name,
                            TextureCache::get(shape.at("art").get<std::string>()),
                            {shape.at("size")[0].get<float>(), shape.at("size")[1].get<float>()},
                            {}};
        for (const auto& corner : shape.at("polygon"))
            entry.polygon.push_back({corner[0].get<float>(), corner[1].get<float>()});
        list.push_back(std::move(entry));
    }
    return list;
}

// Shoelace sum, positive for counter-clockwise order with y up. The square (0,0), (1,0), (1,1),
// (0,1) adds 0 + 1 + 1 + 0 and gives area 1; listed backwards it gives -1.
float signedArea(const Polygon& p) {
    float sum = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        Vec2 a = p[i], b = p[(i + 1) % p.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2;
}

// Positive when the path o, a, b turns left, negative when it turns right, zero on a straight
// line. The size is twice the triangle's area: (0,0), (1,0), (1,1) gives 1.
float cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Segments cross when the ends of each lie on opposite sides of the other. A zero means an end
// lies on the other's line, and that is not counted as a crossing.
bool segmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    float d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0;
}

bool isSimple(const Polygon& p) {
    size_t n = p.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            // Neighbouring edges share a corner, and so do the last edge and the first, so they
            // are left out. With four corners just the pairs (0,2) and (1,3) are tested.
            bool neighbours = j == i + 1 || (i == 0 && j == n - 1);
            if (!neighbours && segmentsCross(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return false;
        }
    return true;
}

// Counts the edges crossed by a ray running right from the point; an odd number means inside.
// Comparing with > at both ends counts a corner shared by two edges once as the outline passes
// through the ray's height, and skips horizontal edges, which would divide by zero.
bool contains(const Polygon& p, Vec2 point) {
    bool inside = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        if ((p[i].y > point.y) != (p[j].y > point.y) &&
            point.x < (p[j].x - p[i].x) * (point.y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
            inside = !inside;
    }
    return inside;
}

// The art's opacity at a point of the sprite (world units, origin at its centre, y up).
float alphaAt(const Texture& art, Vec2 size, Vec2 point) {
    // Shifts the origin to the top left corner, and y flips because pixel rows run downwards.
    // floor sends a point just outside the left edge to -1, where a plain cast would fold it into
    // column 0.
    int x = static_cast<int>(std::floor((point.x + size.x / 2) * artPixelsPerUnit));
    int y = static_cast<int>(std::floor((size.y / 2 - point.y) * artPixelsPerUnit));
    return art.pixel(x, y).a;
}

TEST(ObstacleShapes, namesEveryObstaclePrefab) {
    std::set<std::string> names;
    for (const auto& shape : loadShapes()) names.insert(shape.name);
    // Comparing whole sets fails on a missing name as well as on an extra one.
    EXPECT_EQ(names, (std::set<std::string>{"Plane", "Missile", "HomingMissile", "Satellite", "Astronaut", "Asteroid",
                                            "AlienSaucer", "AlienBlob"}));
}

TEST(ObstacleShapes, polygonsAreSimpleCounterClockwiseAndInsideTheirArt) {
    for (const auto& [name, art, size, polygon] : loadShapes()) {
        SCOPED_TRACE(name);
        // The size in the data must equal the art's, or alphaAt would map corners to the wrong
        // pixels.
        Vec2 artSize = Sprite::of(art).worldSize();
        EXPECT_NEAR(size.x, artSize.x, 1e-4f);
        EXPECT_NEAR(size.y, artSize.y, 1e-4f);
        EXPECT_GE(size.x, 1.2f);
        EXPECT_LE(size.x, 2.4f);

        EXPECT_GE(polygon.size(), 3u);
        EXPECT_LE(polygon.size(), 16u) << "a collider of few corners";
        EXPECT_GT(signedArea(polygon), 0) << "counter-clockwise";
        EXPECT_TRUE(isSimple(polygon));
        // The collider cuts a concave outline into triangles by clipping convex corners; a corner
        // on the line through its neighbours can never be clipped and leaves a sliver Box2D rejects.
        for (size_t i = 0; i < polygon.size(); ++i) {
            // Adding the size before subtracting 1 keeps the unsigned index from wrapping: with
            // five corners, corner 0 gets 4 as its predecessor.
            Vec2 before = polygon[(i + polygon.size() - 1) % polygon.size()], after = polygon[(i + 1) % polygon.size()];
            // fabs is needed because a concave corner turns right and gives a negative value.
            EXPECT_GT(std::fabs(cross(before, polygon[i], after)), 0.001f) << "corner " << i << " is a straight line";
        }
        for (Vec2 corner : polygon) {
            EXPECT_LE(std::fabs(corner.x), size.x / 2) << corner.x << ", " << corner.y;
            EXPECT_LE(std::fabs(corner.y), size.y / 2) << corner.x << ", " << corner.y;
            EXPECT_GT(alphaAt(*art, size, corner), 0.5f)
                << "corner on the silhouette: " << corner.x << ", " << corner.y;
        }
    }
}

// Fair and close: hardly any of the collider lies over empty sky, and it covers most of the
// silhouette (thin tips such as antennae and the rims are left out on purpose).
TEST(ObstacleShapes, polygonsFollowTheSilhouetteFromJustInside) {
    for (const auto& [name, art, size, polygon] : loadShapes()) {
        SCOPED_TRACE(name);
        int insidePolygon = 0, insideAndOpaque = 0, opaque = 0;
        // Samples the centres of cells 0.01 wide, hence the half step at the start; a sprite 2.4
        // wide gets about 240 columns.
        const float step = 0.01f;
        for (float y = -size.y / 2 + step / 2; y < size.y / 2; y += step)
            for (float x = -size.x / 2 + step / 2; x < size.x / 2; x += step) {
                bool solid = alphaAt(*art, size, {x, y}) > 0.5f;
                bool covered = contains(polygon, {x, y});
                opaque += solid;
                insidePolygon += covered;
                insideAndOpaque += solid && covered;
            }
        // Guards the division below, where an outline that covers no sample would give 0 / 0.
        ASSERT_GT(insidePolygon, 0);
        // Both ratios share a numerator but catch opposite errors: this one an outline that spills
        // over empty sky, the next one an outline drawn too small. With 1000 samples inside, 970
        // of them opaque, and 1100 opaque in total, they are 0.97 and about 0.88, and both pass.
        EXPECT_GT(static_cast<float>(insideAndOpaque) / static_cast<float>(insidePolygon), 0.96f) << "over the art";
        EXPECT_GT(static_cast<float>(insideAndOpaque) / static_cast<float>(opaque), 0.8f) << "of the art covered";
    }
}

// Each outline becomes a few convex fixtures that cover it exactly: fewer fixtures than a
// triangle fan would make, each within Box2D's corner limit and free of collinear corners
// (Box2D would drop those and change the piece).
TEST(ObstacleShapes, collidersCutOutlinesIntoFewConvexPiecesThatCoverThemExactly) {
    for (const auto& [name, art, size, polygon] : loadShapes()) {
        SCOPED_TRACE(name);
        const auto pieces = PolygonCollider2D(polygon).convexPieces();
        ASSERT_FALSE(pieces.empty());
        float covered = 0;
        for (const Polygon& piece : pieces) {
            EXPECT_GE(piece.size(), 3u);
            EXPECT_LE(piece.size(), 8u);
            // Tests each run of three corners, wrapping at the end. Strictly greater than 0 rules
            // out straight corners as well as right turns.
            for (size_t i = 0; i < piece.size(); ++i)
                EXPECT_GT(cross(piece[i], piece[(i + 1) % piece.size()], piece[(i + 2) % piece.size()]), 0)
                    << "a convex counter-clockwise piece";
            covered += signedArea(piece);
        }
        // Each piece should add a positive area, so a sum that differs from the outline's shows a
        // gap or an overlap.
        EXPECT_NEAR(covered, signedArea(polygon), 1e-4f) << "the pieces tile the outline";
        // Cutting a simple outline of n corners into triangles yields n - 2 of them, so six
        // corners may give at most 3 pieces. A triangle is its own single piece and could not pass
        // the comparison.
        if (polygon.size() > 3) {
            EXPECT_LT(pieces.size(), polygon.size() - 2) << "fewer than a triangle each";
        }
    }
}

} // namespace
