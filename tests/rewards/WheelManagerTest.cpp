/*
 * Runs the wheel of fortune frame by frame, from the draw at its start to the gems it pays, and
 * tests its pegs separately. Wheels come from open(), which builds and activates one and can
 * replace the drawn winner; spin() then turns it until currentLocation enters the winning segment,
 * where the prize pays and rewarded is set. Balance and multiplier carry over from wheel to wheel
 * within a test, so payments are measured against a balance read beforehand.
 */
#include "rewards/WheelManager.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/io/Preferences.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/RigidBody2D.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "player/CurrencyManager.h"
#include "player/DataManager.h"
#include "rewards/Point.h"
#include "rewards/Pointer.h"
#include "rewards/Prize.h"
#include "rewards/WheelContent.h"
#include "rewards/WheelOfFortune.h"
#include "run/RunFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

using namespace updraft;

namespace {

// Segments of 45 degrees. Prize n pays 10 × n gems and only the second has a multiplier, so prize
// 2 gives 20 gems and x2, and a neighbour paid by mistake shows in both numbers.
WheelContent eightPrizes() {
    WheelContent content;
    content.baseSpeed = 20;
    content.rounds = 3;
    for (int i = 0; i < 8; ++i) content.prizes.push_back({10 * (i + 1), i == 1 ? 2.0f : 1.0f});
    return content;
}

// The wheel as the menu opens it: over a game scene's run controller, with time running.
struct Wheel : ::testing::Test, test::RunFixture {
    CurrencyManager& currency = GameObject::create("Currency").addComponent<CurrencyManager>();
    GameObject& canvas = makeCanvas();

    static GameObject& makeCanvas() {
        auto& object = GameObject::create("WheelCanvas");
        object.addComponent<RectTransform>();
        object.addComponent<Canvas>();
        return object;
    }
    WheelManager& open(const WheelContent& content, int winningNumber = 0) {
        WheelManager& wheel = buildWheelOfFortune(canvas.transform(), content);
        h.step(1);
        Time::setTimeScale(1);
        wheel.gameObject().setActive(true);
        h.step(1);
        // The override waits until the wheel has started, because starting makes the draw and
        // would overwrite it. Number and angle must change together: prize 2 of eight with 3
        // rounds needs 45 × 2 + 3 × 360 = 1170.
        if (winningNumber > 0) {
            wheel.winningNumber = winningNumber;
            wheel.winningAngle =
                wheel.prizeSize * static_cast<float>(winningNumber) + static_cast<float>(wheel.rounds) * 360;
        }
        return wheel;
    }
    void press(const GameObject& control) {
        auto corners = control.getComponent<RectTransform>()->worldCorners();
        h.input().tap(h.frame(), (corners[0] + corners[2]) * 0.5f);
        h.step(3);
    }
    // Degrees anticlockwise from the screen's right of a prize's label, seen from the hub.
    static float labelAngle(const WheelManager& wheel, const Prize& prize) {
        Vec3 hub = wheel.wheel->position(), at = prize.text->transform().position();
        return std::atan2(at.y - hub.y, at.x - hub.x) / degToRad;
    }
};

TEST_F(Wheel, startingDrawsAPrizeOtherThanTheLast) {
    WheelContent content = eightPrizes();
    bool seen[8] = {};
    // One wheel proves little about a random draw. With seven equally likely winners, a given
    // prize stays unseen in 60 wheels with a chance of (6/7)^60, about 1 in 10,000.
    for (int i = 0; i < 60; ++i) {
        WheelManager& wheel = open(content);
        EXPECT_EQ(wheel.numberOfPrizes, 8);
        EXPECT_EQ(wheel.prizeSize, 45);
        ASSERT_GE(wheel.winningNumber, 1);
        ASSERT_LE(wheel.winningNumber, 7) << "the last segment is never won";
        EXPECT_EQ(wheel.winningAngle, 45.0f * static_cast<float>(wheel.winningNumber) + 3 * 360);
        seen[wheel.winningNumber - 1] = true;
        destroy(wheel.gameObject());
    }
    for (int k = 0; k < 7; ++k) EXPECT_TRUE(seen[k]) << "prize " << k + 1 << " never drawn in 60 wheels";

    content.prizes.resize(7);
    EXPECT_EQ(open(content).prizeSize, 51) << "whole degrees: 360 / 7";
    // Leaving out the last segment would leave nothing to draw here, so a single prize is a case
    // of its own.
    content.prizes.resize(1);
    EXPECT_EQ(open(content).winningNumber, 1) << "one prize is the only one to win";
}

TEST_F(Wheel, paysThePrizeInTheFirstFrameInsideTheWindow) {
    WheelManager& wheel = open(eightPrizes(), 2);
    // The window opens one segment before this angle, at 1170 - 45 = 1125: three full turns plus
    // the 45 degrees that bring the second label to the top.
    ASSERT_EQ(wheel.winningAngle, 1170);
    const int32_t gemsBefore = currency.getGems();
    wheel.spin();
    // The location each frame's check saw: the frame that pays sees the first one past 1125.
    float previous = 0, last = 0;
    int knocks = 0;
    ASSERT_TRUE(h.stepUntil([&] {
        // A knock throws the pointer a segment past its rest, from where it swings back.
        if (wheel.pointerRotation == 0) ++knocks;
        // In the paying frame rewarded is already true, so nothing is recorded: last keeps the
        // location that frame's check read, and previous the one before it. Together they pin the
        // payment to the first frame past 1125.
        if (!wheel.rewarded) previous = std::exchange(last, wheel.currentLocation);
        return wheel.rewarded;
    }));
    EXPECT_LE(previous, 1125) << "no earlier frame was inside";
    EXPECT_GT(last, 1125);
    EXPECT_EQ(wheel.currentLocation, last) << "the paying frame turns no further";
    EXPECT_GE(knocks, 10) << "the pegs knock the pointer as they pass (26 pass it)";
    for (size_t i = 0; i < wheel.prizes.size(); ++i)
        EXPECT_EQ(wheel.prizes[i]->selected->activeSelf(), i == 1) << "prize " << i + 1;
    EXPECT_EQ(currency.getGems(), gemsBefore + 20);
    EXPECT_EQ(game.multiplier, 2);
    EXPECT_TRUE(wheel.exitButton->activeSelf());
    EXPECT_TRUE(wheel.exitButton->getComponent<Button>()->interactable());
    EXPECT_EQ(wheel.effectPlayer->clip(), wheel.victory);
    EXPECT_FLOAT_EQ(wheel.effectPlayer->volume(), WheelManager::victoryVolume);

    const float stoppedAt = wheel.currentLocation;
    h.step(30);
    EXPECT_EQ(wheel.currentLocation, stoppedAt) << "a paid wheel stands still";
    EXPECT_EQ(currency.getGems(), gemsBefore + 20) << "paid once";
}

TEST_F(Wheel, everyPrizeThatCanBeWonFacesThePointerWhereTheSpinStops) {
    // The game's own prizes and art: the won segment's label stands straight up, under the
    // pointer, turned on by at most one frame's turn.
    const WheelContent content = WheelContent::load();
    for (int k = 1; k < static_cast<int>(content.prizes.size()); ++k) {
        SCOPED_TRACE("prize " + std::to_string(k));
        WheelManager& wheel = open(content, k);
        wheel.spin();
        ASSERT_TRUE(h.stepUntil([&] { return wheel.rewarded; }, 2000));
        const float angle = labelAngle(wheel, *wheel.prizes[static_cast<size_t>(k - 1)]);
        // The wheel turns anticlockwise in whole frame steps, so the label may stand past the top
        // by up to one turn but never short of it. The hundredth of a degree allows for rounding.
        EXPECT_GT(angle, 90 - 0.01f);
        EXPECT_LE(angle, 90 + wheel.speed + 0.01f);
        const Vec3 pointer = wheel.pointer->transform().position(), hub = wheel.wheel->position();
        EXPECT_NEAR(pointer.x, hub.x, 60) << "the pointer hangs over the top of the wheel";
        EXPECT_GT(pointer.y, hub.y);
        destroy(wheel.gameObject());
        h.step(1);
    }
}

TEST_F(Wheel, speedFollowsTheDistanceLeftUntilItDropsBelowOneDegree) {
    struct Case {
        float currentLocation, speedBefore, expectedSpeed;
        const char* why;
    };
    // The speed is baseSpeed × (1 - currentLocation / winningAngle), here with 20 and 1170: 585
    // gives 10 and 877.5 gives 5. At 100 it would give about 18.3, so a speed still at 0.6 shows
    // that the recomputation was skipped.
    const Case cases[] = {
        {585, 20, 10, "half of the winning angle turned: half of the base speed"},
        {0, 20, 20, "nothing turned yet: the base speed"},
        {877.5f, 5, 5, "three quarters turned: a quarter of the base speed"},
        {100, 0.6f, 0.6f, "below one degree a frame the speed is never recomputed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        WheelManager& wheel = open(eightPrizes(), 2);
        wheel.spin();
        // Set after spin(), so that the next frame starts from these values. It works out the
        // speed first and then turns by the new one: from 585 at speed 20 the wheel goes to 595,
        // not 605.
        wheel.currentLocation = c.currentLocation;
        wheel.speed = c.speedBefore;
        const float turnedBefore = wheel.wheel->localRotation();
        h.step(1);
        EXPECT_FLOAT_EQ(wheel.speed, c.expectedSpeed);
        EXPECT_FLOAT_EQ(wheel.currentLocation, c.currentLocation + c.expectedSpeed);
        EXPECT_NEAR(wheel.wheel->localRotation() - turnedBefore, c.expectedSpeed, 1e-3);
        destroy(wheel.gameObject());
    }
}

TEST_F(Wheel, labelsAndPaymentsOfGemAndMultiplierPrizes) {
    struct Case {
        int32_t coins;
        float multiplier;
        const char* text;
        float multiplierAfter;
    };
    // The order of the rows matters: game.multiplier carries over, so the second row starts from
    // the 2 left by the first, and the last from 1.5. That is what shows a multiplier of 1 being
    // written.
    const Case cases[] = {
        {50, 2, "x2", 2},        // a multiplier prize shows its multiplier and still pays its gems
        {50, 1, "+50", 1},       // a gems-only prize resets the multiplier to 1
        {0, 1.5f, "x1.5", 1.5f}, // general decimal form
        {100, 1, "+100", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WheelContent content;
        content.prizes = {{c.coins, c.multiplier}, {1, 1}};
        WheelManager& wheel = open(content);
        Prize& prize = *wheel.prizes[0];
        EXPECT_EQ(prize.text->text(), c.text);
        const int32_t before = currency.getGems();
        prize.select();
        EXPECT_EQ(currency.getGems(), before + c.coins);
        EXPECT_EQ(game.multiplier, c.multiplierAfter);
        EXPECT_EQ(Preferences::device().getFloat("multiplier", 0), c.multiplierAfter);
        EXPECT_EQ(prize.text->color, Color::white());
        EXPECT_EQ(prize.icon->color, Color::white());
        destroy(wheel.gameObject());
    }
}

TEST_F(Wheel, theSpinButtonWorksOnce) {
    WheelManager& wheel = open(eightPrizes(), 3);
    Button& spin = *wheel.spinButton;
    int presses = 0;
    // Counts clicks on the button itself, which tells a press stopped by the disabled button from
    // one that reached spin() and was ignored there.
    spin.onClick.addListener([&presses] { ++presses; });
    press(spin.gameObject());
    ASSERT_TRUE(wheel.spining);
    EXPECT_FALSE(spin.interactable());
    EXPECT_FALSE(wheel.exitButton->activeSelf()) << "no way out before the prize";
    h.step(20);
    press(spin.gameObject());
    EXPECT_EQ(presses, 1) << "the second press, mid-spin, does nothing";
    ASSERT_TRUE(h.stepUntil([&] { return wheel.rewarded; }, 2000));
    EXPECT_FALSE(spin.interactable()) << "still off after the prize";
    const int32_t paid = currency.getGems();
    // A direct call goes round the disabled button, so the wheel itself has to refuse once it has
    // paid.
    wheel.spin();
    h.step(5);
    EXPECT_EQ(wheel.effectPlayer->clip(), wheel.victory) << "a second spin would have restarted the tick";
    EXPECT_EQ(currency.getGems(), paid);
}

TEST_F(Wheel, aWheelWithoutPrizesOnlyOffersItsExit) {
    // The parser refuses an empty prize list, so this content is built in code. Starting has no
    // prizes to divide 360 by, and spin() must leave the wheel idle.
    WheelManager& wheel = open(WheelContent{});
    EXPECT_TRUE(wheel.exitButton->activeSelf());
    wheel.spin();
    h.step(5);
    EXPECT_FALSE(wheel.spining);
}

// A peg on a kinematic wheel and a pointer that moves onto it and off it again.
struct Peg : ::testing::Test {
    test::EngineHarness h;
    GameObject& wheelObject = h.object("Wheel");
    GameObject& pegObject = h.object("Peg", &wheelObject.transform());
    Point& peg = pegObject.addComponent<Point>();
    GameObject& managerObject = h.object("Manager");
    // Members are initialised in order of declaration, so managerObject has to stand above this
    // line: makeManager() uses it.
    WheelManager& manager = makeManager();
    GameObject& pointerObject = h.object("Pointer");

    Peg() {
        wheelObject.addComponent<RigidBody2D>(BodyType::Kinematic);
        pegObject.addComponent<CircleCollider2D>(0.2f).setTrigger(true);
        pointerObject.addComponent<BoxCollider2D>(Vec2{0.1f, 0.4f}).setTrigger(true);
        pointerObject.addComponent<Pointer>().test = &manager;
        away();
    }
    WheelManager& makeManager() {
        managerObject.setActive(false); // only its knock flag is read here
        return managerObject.addComponent<WheelManager>();
    }
    void away() { pointerObject.transform().setPosition({5, 0, 0}); }
    // Moves the pointer onto the peg and off again; true if the peg knocked it.
    bool touch() {
        // Cleared first, so the answer concerns this touch alone. Three frames on and three off
        // take 0.1 s, which puts a touch made straight afterwards inside the quarter second.
        manager.reset = false;
        pointerObject.transform().setPosition({0, 0, 0});
        h.step(3);
        away();
        h.step(3);
        return manager.reset;
    }
};

TEST_F(Peg, knocksAtMostOnceInAQuarterSecondOfRealTime) {
    ASSERT_TRUE(touch());
    EXPECT_FALSE(touch()) << "touched again 0.1 s after the knock";
    h.stepSeconds(0.2);
    EXPECT_TRUE(touch()) << "touched again 0.3 s after the knock";
}

TEST_F(Peg, reArmsInRealTimeWhateverTheTimeScale) {
    ASSERT_TRUE(touch());
    // At scale 0 a timer in game time would never advance, so only one in real time can re-arm the
    // peg within the 0.3 s.
    Time::setTimeScale(0);
    h.stepSeconds(0.3);
    EXPECT_TRUE(pegObject.getComponent<Collider2D>()->enabled()) << "re-armed while the game is frozen";
    Time::setTimeScale(1);
}

} // namespace
