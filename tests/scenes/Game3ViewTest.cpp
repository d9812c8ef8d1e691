#include "boot/VeloraGame.h"
#include "course/Part.h"
#include "course/PartsManager.h"
#include "course/SpawnPoint.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Random.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "run/Balloon.h"
#include "run/GameManager.h"
#include "scenes/Scenes.h"
#include "support/DailyWheel.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

using namespace updraft;
using updraft::test::EngineHarness;

namespace {

// Height between two obstacle rows of the built course: the smallest gap between the heights
// of spawn points that hold obstacles.
float obstacleRowPitch(const GameManager& game) {
    std::set<float> heights;
    for (GameObject* section : game.partsManager->parts) {
        for (const Ref<SpawnPoint>& row : section->getComponent<Part>()->spawnPoints)
            if (row && !row->obstacles.empty()) heights.insert(row->transform().position().y);
    }
    float pitch = 1e9f;
    for (auto it = heights.begin(); it != heights.end() && std::next(it) != heights.end(); ++it)
        pitch = std::min(pitch, *std::next(it) - *it);
    return pitch;
}

// The top of what the player sees of the balloon: its skin's sprites.
float balloonTop(const Balloon& balloon) {
    std::vector<SpriteRenderer*> sprites;
    balloon.skins.front().skin->getComponentsInChildren(sprites);
    float top = -1e9f;
    for (const SpriteRenderer* sprite : sprites) {
        Rect bounds = sprite->worldBounds();
        top = std::max(top, bounds.y + bounds.height);
    }
    return top;
}

// What the game scene shows on phones and on a tablet: the camera keeps the scene's view on
// phones and shows a fifth more on the tablet, the obstacles wrap 8 units beyond the view's
// sides, and the death zone ends the run as a sinking balloon leaves the view's bottom edge.
TEST(Game3View, phonesAndTabletsSeeTheRowsAndTheBalloonTheyShould) {
    struct Case {
        float width, height;
        float viewHeight;
        float rowsInView;
        float wrapLimit; // the wrap limits are -wrapLimit and +wrapLimit
        const char* why;
    };
    for (Case c : {Case{1080, 1920, 19.2f, 3.84f, 13.4f, "9:16, the scene's own view"},
                   Case{1080, 2340, 19.2f, 3.84f, 12.43f, "9:19.5, the same height and narrower"},
                   Case{1080, 1440, 23.04f, 4.61f, 16.64f, "3:4, a fifth more height, much more width"}}) {
        registerGameContent();
        VeloraGame::revive = false;
        Random::seed(11);
        Input::setScreenSize({c.width, c.height});
        EngineHarness h("Game3");
        h.step(3);
        test::closeDailyWheel();
        GameManager& game = *GameManager::Instance;
        Camera& camera = *Camera::main();
        EXPECT_NEAR(2 * camera.orthographicSize(), c.viewHeight, 0.01f) << c.why;
        EXPECT_NEAR(camera.viewBounds().height / obstacleRowPitch(game), c.rowsInView, 0.01f) << c.why;
        for (GameObject* section : game.partsManager->parts)
            EXPECT_GE(section->getComponent<SpriteRenderer>()->worldBounds().width, camera.viewBounds().width + 0.4f)
                << c.why << ": the sky covers the view, with room for the shake";
        EXPECT_NEAR(game.limitXLeft, -c.wrapLimit, 0.01f) << c.why;
        EXPECT_NEAR(game.limitXRight, c.wrapLimit, 0.01f) << c.why;

        // One touch starts the run, then the balloon sinks: count the frames it is out of view
        // before the run ends.
        game.playButton();
        h.input().pressAtFrame(h.frame() + 1, {c.width / 2, c.height / 2});
        h.input().releaseAtFrame(h.frame() + 2);
        Balloon& balloon = *game.balloon;
        int framesOutOfView = 0;
        bool ended = h.stepUntil(
            [&] {
                if (balloon.dead) return true;
                if (game.playing && balloonTop(balloon) < camera.viewBounds().y) ++framesOutOfView;
                return false;
            },
            60 * 30);
        ASSERT_TRUE(ended) << c.why << ": the sinking balloon never met the death zone";
        EXPECT_EQ(framesOutOfView, 0) << c.why << ": the run ends before the balloon is out of sight";
    }
}

} // namespace
