/*
 * Checks what the registered obstacle prefabs consist of once instantiated, and which messages a
 * bad outline file produces. Outline data goes through parseObstacleShapes() into
 * registerObstaclePrefabs(), after which Prefabs::instantiate() builds a kind by its name. The
 * registry is shared between tests, so the one that registers without outlines has to put the test
 * outlines back before it ends.
 */
#include "CourseWorld.h"
#include "ExpectContentError.h"

#include "course/ColorPalette.h"
#include "course/Obstacle.h"
#include "platform/core/GameObject.h"
#include "platform/core/Prefabs.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/RigidBody2D.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace updraft;
using namespace updraft::test;

namespace {

using Prefab = CourseWorld;

// The Obstacle and its kinematic body sit on the root, while the tag, the collider and the
// renderer sit on the MainSkin child. The skins entry has to point at that same child, because the
// obstacle shows a variant and takes its collider through it.
TEST_F(Prefab, everyKindBuildsAnObstacleWithAMainSkinThatCarriesItsTaggedCollider) {
    for (const ObstacleKind& kind : obstacleKinds()) {
        GameObject& root = Prefabs::instantiate(kind.name);
        Obstacle* obstacle = root.getComponent<Obstacle>();
        ASSERT_NE(obstacle, nullptr) << kind.name;
        EXPECT_FLOAT_EQ(obstacle->speed, kind.speed) << kind.name;
        ASSERT_NE(root.getComponent<RigidBody2D>(), nullptr) << kind.name << ": its body hears the contacts";
        EXPECT_EQ(root.getComponent<RigidBody2D>()->bodyType(), BodyType::Kinematic);
        Transform* skin = root.transform().find("MainSkin");
        ASSERT_NE(skin, nullptr) << kind.name;
        ASSERT_EQ(obstacle->skins.size(), 1u);
        EXPECT_EQ(obstacle->skins[0].skinName, "MainSkin");
        EXPECT_EQ(obstacle->skins[0].skin, &skin->gameObject());
        EXPECT_EQ(skin->gameObject().tag(), "Obstacle") << kind.name;
        EXPECT_NE(skin->gameObject().getComponent<PolygonCollider2D>(), nullptr) << kind.name;
        auto* renderer = skin->gameObject().getComponent<SpriteRenderer>();
        ASSERT_NE(renderer, nullptr) << kind.name;
        // Compared with the shared material itself: an obstacle with a private copy would miss the
        // palette's tint.
        EXPECT_EQ(renderer->material(), Material::shared(ColorPalette::obstacleMaterialName))
            << kind.name << ": the palette tints every obstacle through one material";
    }
}

TEST_F(Prefab, anOutlineGivesTheColliderAndTheSpritesWorldSize) {
    GameObject& plane = Prefabs::instantiate("Plane");
    GameObject& skin = plane.transform().find("MainSkin")->gameObject();
    const auto& points = skin.getComponent<PolygonCollider2D>()->points();
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points[0], (Vec2{-0.75f, -0.1f}));
    const Sprite& sprite = skin.getComponent<SpriteRenderer>()->sprite();
    EXPECT_EQ(sprite.texture->name().find("plain"), std::string::npos) << "the art itself";
    EXPECT_NEAR(sprite.worldSize().x, 1.5f, 1e-4) << "scaled to the outline's width";
}

TEST_F(Prefab, outlineWithoutArtIsDrawnAsARectangleOfItsSize) {
    GameObject& satellite = Prefabs::instantiate("Satellite");
    GameObject& skin = satellite.transform().find("MainSkin")->gameObject();
    Vec2 size = skin.getComponent<SpriteRenderer>()->sprite().worldSize();
    EXPECT_NEAR(size.x, 1.6f, 1e-4);
    EXPECT_NEAR(size.y, 0.8f, 1e-4);
    EXPECT_EQ(skin.getComponent<PolygonCollider2D>()->points().size(), 4u);
}

// Empty shapes make the kind fall back to a box. The log line comes from the registering, not from
// building a copy, so the capture has to exist before that call and can be checked before
// instantiate().
TEST(ObstaclePrefabs, aKindMissingFromTheOutlinesGetsABoxOfItsSpritesSizeAndALogLine) {
    EngineHarness h;
    LogCapture log;
    ObstacleShapes shapes; // none
    registerObstaclePrefabs(shapes);
    EXPECT_TRUE(log.contains("obstacle AlienBlob: no outline, a box of its sprite's size is used"));
    GameObject& blob = Prefabs::instantiate("AlienBlob");
    GameObject& skin = blob.transform().find("MainSkin")->gameObject();
    Vec2 size = skin.getComponent<SpriteRenderer>()->sprite().worldSize();
    const auto& box = skin.getComponent<PolygonCollider2D>()->points();
    ASSERT_EQ(box.size(), 4u);
    // Corners 0 and 2 are opposite ones, lower left and upper right, so their differences are the
    // box's width and height.
    EXPECT_NEAR(box[2].x - box[0].x, size.x, 1e-5);
    EXPECT_NEAR(box[2].y - box[0].y, size.y, 1e-5);
    // Put the test outlines back for the other tests.
    const std::string source = testShapesFile().string();
    // Registering the same names again replaces the box builders. The registry is not tied to h,
    // so without this call later tests would build their kinds without outlines.
    registerObstaclePrefabs(parseObstacleShapes(ContentNode::readFile(testShapesFile(), source), source));
}

TEST(ObstaclePrefabs, badOutlineFilesNameTheFieldAtFault) {
    // The message holds the path to the field at fault, with corners counted from 0, so
    // "Plane.polygon[0]" is the first corner. Where "outline" stands in place of "polygon", the
    // unknown field is what gets named, which points straight at the misspelling.
    struct Case {
        const char* why;
        const char* json;
        const char* message;
    } cases[] = {
        {"two corners", R"({"Plane": {"art": "a.png", "size": [1, 1], "polygon": [[0, 0], [1, 0]]}})",
         "Plane.polygon: needs at least three corners"},
        {"no height", R"({"Plane": {"art": "a.png", "size": [1, 0], "polygon": [[0, 0], [1, 0], [0, 1]]}})",
         "Plane.size: needs a positive width and height"},
        {"a corner of three numbers",
         R"({"Plane": {"art": "a.png", "size": [1, 1], "polygon": [[0, 0, 0], [1, 0], [0, 1]]}})",
         "Plane.polygon[0]: expected [x, y]"},
        {"misspelt field", R"({"Plane": {"art": "a.png", "size": [1, 1], "outline": []}})",
         "Plane: unknown field \"outline\""},
        {"not an object", R"([1, 2])", "top level: expected an object"},
    };
    // The parsing is wrapped in a lambda so that the error is raised inside the helper, which can
    // then compare it with the message.
    for (const Case& c : cases)
        test::expectContentError([&] { parseObstacleShapes(c.json, "shapes.json"); }, c.message, c.why);
}

} // namespace
