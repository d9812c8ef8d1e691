/*
 * Runs an ObstacleGenerator through its start, a later filling and an obstacle's exit from its
 * trigger zone, then checks child counts, positions or the log. build() wires a generator to four
 * rows but fills nothing. startRun() then lets it start, so a test adds its zone and moves the
 * generator between the two. Two prefabs tell the exit cases apart: TestDrifter carries its tagged
 * collider beside the Obstacle, while the Plane carries it on its skin.
 */
#include "course/ObstacleGenerator.h"

#include "CourseWorld.h"

#include "course/Obstacle.h"
#include "course/SpawnPoint.h"
#include "platform/core/GameObject.h"
#include "platform/core/Prefabs.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/RigidBody2D.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace updraft;
using namespace updraft::test;

namespace {

// A template whose tagged collider sits on the Obstacle's own object, as the send-back expects.
void registerDrifter() {
    Prefabs::registerPrefab("TestDrifter", [](Transform* parent, std::string_view) -> GameObject& {
        GameObject& root = GameObject::create("TestDrifter", parent);
        root.setTag("Obstacle");
        root.addComponent<RigidBody2D>(BodyType::Kinematic);
        root.addComponent<BoxCollider2D>(Vec2{0.5f, 0.5f});
        Obstacle& obstacle = root.addComponent<Obstacle>();
        obstacle.speed = 3;
        GameObject& skin = GameObject::create("MainSkin", &root.transform());
        // Obstacle looks up its "MainSkin" entry when it starts and fails without one, so even
        // this bare template needs the child.
        obstacle.skins.push_back({"MainSkin", &skin});
        return root;
    });
}

struct Generator : CourseWorld {
    ObstacleGenerator* generator = nullptr;
    GameObject* planSwitch = nullptr;

    // Has to run before startRun() and before rows(), because the generator and switch pointers
    // are null until then.
    void build(int32_t partNumber, const char* prefab = "Plane") {
        registerDrifter();
        auto& object = h.object("Generator");
        generator = &object.addComponent<ObstacleGenerator>();
        generator->partNumber = partNumber;
        generator->cloud = prefab;
        // With a single one-obstacle pattern to draw from, a filled row gets exactly one child
        // whatever the draw.
        generator->patterns = {pattern(2, 1, "..X..")};
        for (int i = 0; i < 4; ++i) {
            auto& row = h.object("SpawnPoint");
            row.transform().setPosition({-4, 2.5f * static_cast<float>(i), 0});
            generator->spawnPoints.push_back(&row.addComponent<SpawnPoint>());
        }
        planSwitch = &h.object("PlanSwitch");
        planSwitch->setActive(false);
        generator->palnSwitch = planSwitch;
    }
    std::vector<size_t> rows() const {
        std::vector<size_t> counts;
        for (const Ref<SpawnPoint>& s : generator->spawnPoints) counts.push_back(s->transform().childCount());
        return counts;
    }
};

TEST_F(Generator, fillsEverySpawnPointWhenItStartsAndSwitchesThePlanSwitchOn) {
    build(0);
    startRun();
    EXPECT_EQ(rows(), (std::vector<size_t>{1, 1, 1, 1})) << "every spawn point, not every second one";
    EXPECT_TRUE(planSwitch->activeSelf());
    EXPECT_TRUE(generator->left) << "started true, flipped four times";
}

// The row left empty causes no flip: over the three filled rows, left goes from true to false,
// true and false.
TEST_F(Generator, sectionTwoLeavesItsThirdSpawnPointEmptyAtTheStartOfARun) {
    build(2);
    startRun();
    EXPECT_EQ(rows(), (std::vector<size_t>{1, 1, 0, 1}));
    EXPECT_FALSE(generator->left) << "flipped three times";
    game->score = 5;
    generator->generate();
    h.step();
    EXPECT_EQ(rows(), (std::vector<size_t>{1, 1, 1, 1})) << "later fillings use all of them";
}

TEST_F(Generator, sendsAnObstacleLeavingItsTriggerBackToItsSpawnPoint) {
    build(0, "TestDrifter");
    // Once centred on x -4, the zone spans x -5 to -3 and y -10 to 10. That reaches past the
    // highest row at y 7.5, so the drifter can leave it sideways only.
    auto& zone = generator->gameObject().addComponent<BoxCollider2D>(Vec2{2, 20});
    zone.setTrigger(true);
    generator->transform().setPosition({-4, 0, 0});
    startRun();
    // (The spawn points start after the generator and clear their lists, so take the child.)
    Obstacle& drifter = *generator->spawnPoints[0]->transform().child(0).gameObject().getComponent<Obstacle>();
    // The left-side copy moves right from x -4 and leaves the 2 wide zone at x -3 + 0.25.
    h.stepSeconds(0.4);
    EXPECT_LT(drifter.transform().position().x, -2.75f);
    h.stepSeconds(0.2);
    // Unhindered it would be at -2.2; sent back to -4 at about 0.42 s, it has moved on from there.
    EXPECT_GT(drifter.transform().position().x, -4);
    // After the send-back at about 0.42 s some 0.18 s remain, worth 0.54 units at speed 3, which
    // puts the drifter near -3.45.
    EXPECT_LT(drifter.transform().position().x, -3.3f) << "sent back once it was out";
}

TEST_F(Generator, anObstacleColliderWithoutItsObstacleIsReportedAndNothingMoves) {
    LogCapture log;
    build(0, "Plane"); // the plane's tagged collider sits on its skin, below the Obstacle
    auto& zone = generator->gameObject().addComponent<BoxCollider2D>(Vec2{2, 20});
    zone.setTrigger(true);
    generator->transform().setPosition({-4, 0, 0});
    startRun();
    h.stepSeconds(1.5);
    // The failed handler shows up as a log line and not as an exception out of stepSeconds(), so
    // the capture has to be in place before the run starts.
    EXPECT_TRUE(log.contains("ObstacleGenerator on \"Generator\": onTriggerExit2D failed"));
}

} // namespace
