#include "course/NearMissDetector.h"

#include "course/NearMissFlourish.h"
#include "course/SpawnPoint.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/RigidBody2D.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/render/WorldText.h"
#include "run/RunFixture.h"

#include <gtest/gtest.h>

using namespace updraft;
using namespace updraft::test;

namespace {

constexpr float ringRadius = 1.2f;
// Inside the ring but clear of the balloon's own 0.5 collider.
constexpr Vec3 insideRing{0.9f, 0.6f, 0};
constexpr Vec3 farAway{0.9f, 40, 0};

// A started run whose balloon hovers at the origin with a near-miss ring around it, and rows
// of small hand-made obstacles that the tests pass through the ring one at a time.
struct NearMiss : RunFixture, ::testing::Test {
    NearMissDetector& detector = makeDetector();

    NearMissDetector& makeDetector() {
        auto& ring = GameObject::create("NearMissDetector", &balloonObject.transform());
        ring.addComponent<CircleCollider2D>(ringRadius).setTrigger(true);
        auto& d = ring.addComponent<NearMissDetector>();
        auto& holder = GameObject::create("Message", &ring.transform());
        d.messageHolder = &holder;
        d.scoreText = &GameObject::create("Score", &holder.transform()).addComponent<WorldText>();
        d.messageText = &GameObject::create("Text", &holder.transform()).addComponent<WorldText>();
        balloon.nearMissDetector = &d;
        return d;
    }

    void SetUp() override {
        achievements.nearMissScoreBonus = 5;
        body.setGravityScale(0);
        startRun();
        // Let the start's own message chain run out.
        h.stepSeconds(1);
        ASSERT_EQ(Time::timeScale(), 1);
    }

    SpawnPoint& row(float y) {
        auto& object = h.object("SpawnPoint");
        object.transform().setPosition({0, y, 0});
        return object.addComponent<SpawnPoint>();
    }

    // An obstacle as the prefabs make it: a moving root under the row, its collider on a child.
    GameObject& obstacle(SpawnPoint& spawnPoint, const std::string& tag = "Obstacle") {
        auto& root = GameObject::create("Obstacle", &spawnPoint.transform());
        root.addComponent<RigidBody2D>(BodyType::Kinematic);
        root.transform().setPosition(farAway);
        auto& skin = GameObject::create("MainSkin", &root.transform());
        skin.setTag(tag);
        skin.addComponent<BoxCollider2D>(Vec2{0.4f, 0.4f});
        return root;
    }

    // Into the ring for a few frames, then away: the collider leaves the trigger.
    void pass(GameObject& root) {
        root.transform().setPosition(insideRing);
        h.step(3);
        root.transform().setPosition(farAway);
        h.step(3);
    }

    std::string scoreShown() const { return detector.scoreText->text(); }
    std::string messageShown() const { return detector.messageText->text(); }
};

TEST_F(NearMiss, aRowPaysOnceAndEveryOtherRowPaysAgain) {
    SpawnPoint& first = row(0.6f);
    GameObject& a1 = obstacle(first);
    GameObject& a2 = obstacle(first);
    SpawnPoint& second = row(0.6f);
    GameObject& b1 = obstacle(second);

    pass(a1);
    EXPECT_FLOAT_EQ(game.gems, 5);
    EXPECT_EQ(scoreShown(), "+5");
    EXPECT_EQ(messageShown(), "Near Miss");
    EXPECT_TRUE(first.hadNearMiss);

    pass(a2);
    EXPECT_FLOAT_EQ(game.gems, 5) << "a second obstacle of the same row";
    pass(a1);
    EXPECT_FLOAT_EQ(game.gems, 5) << "the same obstacle wrapped round and passing again";

    pass(b1);
    EXPECT_FLOAT_EQ(game.gems, 10) << "another row";
    EXPECT_EQ(detector.nearMisses, 2);
}

TEST_F(NearMiss, aRefilledRowPaysAgain) {
    SpawnPoint& spawnPoint = row(0.6f);
    GameObject& o = obstacle(spawnPoint);
    pass(o);
    spawnPoint.resetFlag(); // what every filling of the section does
    pass(o);
    EXPECT_FLOAT_EQ(game.gems, 10);
}

TEST_F(NearMiss, onlyCollidersTaggedObstacleCount) {
    SpawnPoint& spawnPoint = row(0.6f);
    pass(obstacle(spawnPoint, "Untagged"));
    pass(obstacle(spawnPoint, "Player"));
    EXPECT_FLOAT_EQ(game.gems, 0);
    EXPECT_FALSE(spawnPoint.hadNearMiss);
    EXPECT_EQ(messageShown(), "");
    pass(obstacle(spawnPoint));
    EXPECT_FLOAT_EQ(game.gems, 5);
}

TEST_F(NearMiss, dyingClearsTheMessageAndLaterPassesPayNothing) {
    SpawnPoint& first = row(0.6f);
    pass(obstacle(first));
    ASSERT_EQ(messageShown(), "Near Miss");

    balloon.die();
    EXPECT_EQ(messageShown(), "");
    EXPECT_EQ(scoreShown(), "");

    SpawnPoint& second = row(0.6f);
    pass(obstacle(second));
    EXPECT_FLOAT_EQ(game.gems, 5);
    EXPECT_FALSE(second.hadNearMiss);
    EXPECT_EQ(messageShown(), "");
}

TEST_F(NearMiss, eachMessageChainClearsTheTextsWhenItsOwnTimeRunsOut) {
    SpawnPoint& first = row(0.6f);
    SpawnPoint& second = row(0.6f);
    GameObject& a = obstacle(first);
    GameObject& b = obstacle(second);

    // The first near miss; its chain runs from the exit frame.
    a.transform().setPosition(insideRing);
    h.step(3);
    a.transform().setPosition(farAway);
    ASSERT_TRUE(h.stepUntil([&] { return game.gems == 5; }, 3));
    const double firstAt = Time::time();

    // A second one half a second later shows its own texts...
    b.transform().setPosition(insideRing);
    h.stepSeconds(0.5 - 2 * EngineHarness::frameDelta - (Time::time() - firstAt));
    b.transform().setPosition(farAway);
    ASSERT_TRUE(h.stepUntil([&] { return game.gems == 10; }, 3));
    EXPECT_NEAR(Time::time() - firstAt, 0.5, 2 * EngineHarness::frameDelta);
    EXPECT_EQ(messageShown(), "Near Miss");

    // ...which the first chain clears 0.8 s after its start, not 0.8 s after the second.
    h.stepSeconds(0.75 - (Time::time() - firstAt));
    EXPECT_EQ(messageShown(), "Near Miss") << "at 0.75 s";
    EXPECT_EQ(scoreShown(), "+5");
    h.stepSeconds(0.85 - (Time::time() - firstAt));
    EXPECT_EQ(messageShown(), "") << "at 0.85 s";
    EXPECT_EQ(scoreShown(), "");
}

TEST_F(NearMiss, theMessageWaitsWhileTheWorldIsFrozen) {
    SpawnPoint& spawnPoint = row(0.6f);
    pass(obstacle(spawnPoint));
    Time::setTimeScale(0);
    h.stepSeconds(2);
    EXPECT_EQ(messageShown(), "Near Miss") << "the chain runs on game time";
    Time::setTimeScale(1);
    h.stepSeconds(1);
    EXPECT_EQ(messageShown(), "");
}

} // namespace

// A paid near miss is seen at once: a ring spreads from the balloon and stars fly, the words
// are punched in large; half a second later all of it is gone and the words are at rest, long
// before the message's own 0.8 s end. A pass that pays nothing plays nothing.
TEST_F(NearMiss, aPaidNearMissFlashesARingStarsAndPunchedWordsThatSoonSettle) {
    auto& flourish = detector.gameObject().addComponent<NearMissFlourish>();
    auto& halo = GameObject::create("Ring", &detector.transform());
    halo.addComponent<SpriteRenderer>(Sprite::of(Texture::white(), 4));
    halo.setActive(false);
    flourish.ring = &halo;
    flourish.sparks = &GameObject::create("Stars", &detector.transform()).addComponent<ParticleSystem>();
    flourish.sparks->main.playOnAwake = false;
    flourish.sparks->rateOverTime = 0;
    flourish.punched = {&detector.messageText->gameObject()};
    detector.flourish = &flourish;

    SpawnPoint& first = row(0.6f);
    GameObject& a1 = obstacle(first);
    GameObject& a2 = obstacle(first);
    a1.transform().setPosition(insideRing);
    h.step(3);
    a1.transform().setPosition(farAway);
    h.step(1);
    EXPECT_TRUE(flourish.isRingShowing());
    EXPECT_GT(flourish.sparks->particleCount(), 0u);
    EXPECT_GT(detector.messageText->transform().localScale().x, 1.3f) << "the words land large";

    h.stepSeconds(0.5);
    EXPECT_FALSE(halo.activeSelf()) << "the ring has spread and gone";
    EXPECT_FLOAT_EQ(detector.messageText->transform().localScale().x, 1) << "the words are at rest";
    EXPECT_EQ(messageShown(), "Near Miss") << "the message itself keeps its time";

    pass(a2);
    EXPECT_FALSE(halo.activeSelf()) << "a row that already paid plays nothing";
}
