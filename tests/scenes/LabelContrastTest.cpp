#include "course/ColorPalleteOption.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/WorldText.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "run/Balloon.h"
#include "run/CanvasScript.h"
#include "run/GameManager.h"
#include "scenes/Scenes.h"
#include "support/DailyWheel.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace updraft;
using updraft::test::EngineHarness;

namespace {

constexpr float minimumLabelContrast = 3.0f;

// WCAG's relative luminance and contrast ratio (1 to 21).
float luminance(Color c) {
    auto linear = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}
float contrast(Color a, Color b) {
    float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}
Color over(Color top, Color ground) {
    Color c = Color::lerp(ground, top, top.a);
    c.a = 1;
    return c;
}

// What a label stands on over a sky sample: the sky, a cloud in front of it, or an obstacle
// sliding under the label.
struct Ground {
    std::string what;
    Color color;
};
std::vector<Ground> groundsOf(const std::string& set, size_t index, const ColorSample& sample) {
    std::string at = set + " sample " + std::to_string(index);
    Color sky = over(sample.backgroundColor, Color::white());
    return {{at + " sky", sky},
            {at + " cloud", over(Color{1, 1, 1, 0.5f}, sky)},
            {at + " obstacle", over(sample.obstacleColor, sky)}};
}

// A label readable on a ground: its glyphs stand out from the ground, or from their ring, when
// the ring is wide enough to be seen (a twentieth of the type's height).
struct Label {
    std::string name;
    Color fill;
    bool followsObstacles = false; // drawn with the obstacles' material: its colour is the sample's
    Color ring;
    bool ringed = false;
};
float readability(const Label& label, Color ground, Color obstacle) {
    Color fill = over(label.followsObstacles ? obstacle : label.fill, ground);
    float best = contrast(fill, ground);
    if (label.ringed) best = std::max(best, contrast(fill, over(label.ring, ground)));
    return best;
}

// A label stands on the sky unless an image of its own (a badge, a panel, a button) lies under it.
bool standsOnSky(const Text& text) {
    for (const Transform* t = &text.transform(); t; t = t->parent()) {
        if (auto* image = t->gameObject().getComponent<Image>(); image && image->color.a > 0.3f) return false;
        if (t->gameObject().getComponent<Canvas>()) break;
    }
    return true;
}
bool standsOnSky(const WorldText& text) {
    for (const Transform* t = text.transform().parent(); t; t = t->parent())
        if (t->gameObject().getComponent<SpriteRenderer>()) return false;
    return true;
}

std::string pathOf(const Transform& t) {
    return t.parent() ? pathOf(*t.parent()) + "/" + t.gameObject().name() : t.gameObject().name();
}

// The labels the run's screen draws straight on the world: every label of the display and the
// menu, and the messages in the world, shown or waiting to be shown.
std::vector<Label> labelsOverTheWorld(const GameManager& game) {
    std::vector<Label> labels;
    std::vector<Text*> texts;
    game.canvas->gameObject().getComponentsInChildren(texts, true);
    game.GUICanvas->transform().find("MainMenuPanel")->gameObject().getComponentsInChildren(texts, true);
    game.GUICanvas->transform().find("ComenPanel")->gameObject().getComponentsInChildren(texts, true);
    for (Text* text : texts) {
        if (!standsOnSky(*text)) continue;
        float ringWidth = text->outlineWidth;
        labels.push_back({pathOf(text->transform()), text->color, false, text->outlineColor,
                          ringWidth >= text->fontSize / 20 && ringWidth > 0});
    }
    std::vector<WorldText*> messages;
    game.balloon->gameObject().getComponentsInChildren(messages, true);
    for (WorldText* text : messages) {
        if (!standsOnSky(*text)) continue;
        bool followsObstacles = text->material() && text->material() == Material::shared("Obstacles");
        labels.push_back({pathOf(text->transform()), text->color(), followsObstacles, text->outlineColor(),
                          text->outlineWidth() >= text->lineHeight() / 20 && text->outlineWidth() > 0});
    }
    return labels;
}

} // namespace

// Every label the player reads over the world keeps 3:1 on every sky sample of every colour set
// in data/colors.json, over a cloud too, and over an obstacle that slides under it.
TEST(LabelContrast, everyLabelOverTheWorldReadsOnEverySkyOfEveryColourSet) {
    registerGameContent();
    Random::seed(3);
    EngineHarness h("Game3");
    h.step(3);
    test::closeDailyWheel();
    const GameManager& game = *GameManager::Instance;
    std::vector<Label> labels = labelsOverTheWorld(game);
    auto named = [&](const std::string& tail) {
        return std::any_of(labels.begin(), labels.end(), [&](const Label& l) {
            return l.name.size() >= tail.size() && l.name.compare(l.name.size() - tail.size(), tail.size(), tail) == 0;
        });
    };
    // The labels the issue was about are among those checked.
    for (const char* expected : {"HUD/Score", "HUD/Gems", "HUD/Menu", "MainMenuPanel/Title", "TutorialArrows/Hold",
                                 "Message/Text", "Message/Score"})
        EXPECT_TRUE(named(expected)) << expected << " is not among the labels over the world";

    const ColorPalleteOption& table = ColorPalleteOption::shared();
    ASSERT_FALSE(table.colors.empty());
    for (const ColorSetData& set : table.colors) {
        const std::string& setName = set.color;
        for (size_t i = 0; i < set.colorSample.size(); ++i) {
            const ColorSample& sample = set.colorSample[i];
            for (const Ground& ground : groundsOf(setName, i, sample))
                for (const Label& label : labels)
                    EXPECT_GE(readability(label, ground.color, sample.obstacleColor), minimumLabelContrast)
                        << label.name << " on " << ground.what;
        }
    }
}
