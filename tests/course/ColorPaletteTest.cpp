/*
 * Checks how the world's colours follow the score, and how the colour tables behind them are read.
 * ColorPalette counts points and paints the same blended sample onto its materials and the main
 * camera; the tests drive it through worldColorChange() after the first frame has applied sample
 * 0. A smaller test follows a ColorController from white through red to blue. The remaining tests
 * read colour sets from JSON, check that errors name the field at fault, and check the contrast in
 * the game's own table.
 */
#include "course/ColorPalette.h"

#include "ExpectContentError.h"

#include "course/ColorController.h"
#include "course/ColorPalleteOption.h"
#include "course/ContentReader.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "support/EngineHarness.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace updraft;
using updraft::test::EngineHarness;

namespace {

// The three samples differ from one another in both colours, so painting from the wrong sample
// fails a comparison.
const ColorSample sky{Color(0, 0, 0.2f), Color(0.6f, 0.8f, 1)};
const ColorSample dusk{Color(0.4f, 0, 0.4f), Color(1, 0.6f, 0.4f)};
const ColorSample night{Color(1, 1, 0.6f), Color(0, 0, 0.2f)};

// The expected colour at t = 0.5 of a linear blend, worked out apart from the palette's own code.
// Alpha is included, so a blend that dropped it would show.
Color mean(Color a, Color b) { return {(a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2, (a.a + b.a) / 2}; }

// Compares with a small tolerance because blended channels carry rounding errors; the text in why
// tells apart the many calls made by one test.
void expectColor(Color got, Color want, const std::string& why) {
    EXPECT_NEAR(got.r, want.r, 1e-5) << why;
    EXPECT_NEAR(got.g, want.g, 1e-5) << why;
    EXPECT_NEAR(got.b, want.b, 1e-5) << why;
    EXPECT_NEAR(got.a, want.a, 1e-5) << why;
}

// A palette of scoreLimit 500 and changeRange 100 over its own materials and a main camera.
struct Palette : ::testing::Test {
    EngineHarness h;
    ColorPalette* palette = nullptr;
    Camera* camera = nullptr;

    void SetUp() override {
        auto& cameraObject = h.object("Main Camera");
        cameraObject.setTag("MainCamera");
        camera = &cameraObject.addComponent<Camera>();
        palette = &h.object("ColorPalette").addComponent<ColorPalette>();
        // All four materials must exist before the first frame, since the start paints sample 0
        // onto each of them.
        palette->backgroundColor = std::make_shared<Material>("bg");
        palette->obstaclesColor = std::make_shared<Material>("obstacles");
        palette->starsColor = std::make_shared<Material>("stars");
        palette->cloudsParticle = std::make_shared<Material>("clouds");
        palette->scoreLimit = 500;
        palette->changeRange = 100;
    }
    void start(std::vector<ColorSample> samples) {
        // Filled before the step, because the component's start-up in that frame already reads
        // sample 0.
        palette->colors = std::move(samples);
        h.step();
    }
    Color background() const { return palette->backgroundColor->color(); }
    Color obstacles() const { return palette->obstaclesColor->color(); }
    // Scores `points` one point a call, as a slow climb does.
    void score(int points) {
        for (int i = 0; i < points; ++i) palette->worldColorChange(1);
    }
};

TEST_F(Palette, theStartAppliesSampleZeroEverywhere) {
    start({sky, dusk});
    expectColor(background(), sky.backgroundColor, "background material");
    expectColor(obstacles(), sky.obstacleColor, "obstacle material");
    expectColor(palette->starsColor->getColor("_EmisColor"), sky.backgroundColor, "stars");
    expectColor(palette->cloudsParticle->getColor("_TintColor"), sky.backgroundColor, "clouds");
    expectColor(camera->backgroundColor(), sky.backgroundColor, "camera clear colour");
    // Starting a full scoreLimit below zero is what keeps sample 0 unchanged for the first 500
    // points.
    EXPECT_FLOAT_EQ(palette->scoreCounter, -500);
}

TEST_F(Palette, aRunHoldsSampleZeroThenBlendsAtTheStartOfEveryCycle) {
    // A fixed seed makes the choice among the other samples repeatable. The checks look the target
    // up through nextColor, so they do not depend on which one is drawn.
    Random::seed(3);
    start({sky, dusk, night});
    score(500);
    expectColor(background(), sky.backgroundColor, "the first 500 points keep sample 0");
    score(50);
    const ColorSample& target = palette->colors[static_cast<size_t>(palette->nextColor)];
    // If the target were sample 0 itself, the mean would equal the starting colour and the next
    // check would prove nothing about blending.
    ASSERT_NE(palette->nextColor, 0);
    expectColor(background(), mean(sky.backgroundColor, target.backgroundColor), "at 550 every channel is the mean");
    expectColor(obstacles(), mean(sky.obstacleColor, target.obstacleColor), "obstacles blend alike");
    expectColor(camera->backgroundColor(), background(), "the camera follows");
    expectColor(palette->getForgroundColor(), sky.obstacleColor, "the colour blended from, not the blend");
    score(50);
    expectColor(background(), target.backgroundColor, "the blend ends at 600 on the target");
    // At 600 the counter is exactly 100 and still belongs to the blend. Point 601 takes it past
    // changeRange, and only then does currentColor move on.
    score(1);
    EXPECT_EQ(palette->currentColor, palette->nextColor) << "past the blend the target becomes current";
    // 601 + 398 = 999, a counter of 499 and the last point before the cycle ends.
    score(398);
    expectColor(background(), target.backgroundColor, "held until the next cycle");
    // Copied by value, to compare the sample held before the wrap with the target chosen after it.
    const int32_t held = palette->currentColor;
    score(1);
    EXPECT_NE(palette->nextColor, held) << "at 1000 a new blend starts from the held sample";
    score(100);
    expectColor(background(), palette->colors[static_cast<size_t>(palette->nextColor)].backgroundColor, "1100");
}

TEST_F(Palette, twoSamplesAlternateAndTheTargetIsNeverTheCurrentSample) {
    start({sky, dusk});
    std::vector<int32_t> targets;
    for (int cycle = 0; cycle < 6; ++cycle) {
        // The first round climbs from -500 to 1 and so needs 501 points. Later rounds go from 1 up
        // to 500, which wraps to 0, and on to 1 again: 500 points.
        score(cycle == 0 ? 501 : 500);
        targets.push_back(palette->nextColor);
    }
    // With two samples the only choice is the other one, so the order is fixed whatever the random
    // numbers are.
    EXPECT_EQ(targets, (std::vector<int32_t>{1, 0, 1, 0, 1, 0}));

    Random::seed(5);
    start({sky, dusk, night});
    for (int cycle = 0; cycle < 40; ++cycle) {
        score(cycle == 0 ? 501 : 500); // one point into the blend of each cycle
        EXPECT_NE(palette->nextColor, palette->currentColor);
    }
}

TEST_F(Palette, aStepOverTheBlendLeavesTheColoursShortAndTheNextBlendStartsFromTheTarget) {
    start({sky, dusk});
    score(500);
    palette->worldColorChange(50); // 550: halfway
    // The counter jumps from 50 to 130. Nothing is painted beyond 100, so the materials keep the
    // half-way colour, even though the target already counts as the current sample.
    palette->worldColorChange(80); // 630: past the blend in one step
    expectColor(background(), mean(sky.backgroundColor, dusk.backgroundColor), "left at the last blended colour");
    EXPECT_EQ(palette->currentColor, 1);
    // 130 + 370 = 500 wraps the counter to 0. Painting at t = 0 uses the current sample alone,
    // which corrects the colour left half-way.
    palette->worldColorChange(370); // 1000: the next cycle starts exactly at the target sample
    expectColor(background(), dusk.backgroundColor, "t = 0 of the next blend");
}

TEST_F(Palette, aStepOverTheCycleLosesItsExcess) {
    start({sky, dusk});
    score(500);
    palette->worldColorChange(620); // counter 620 >= 500: back to 0, the 120 extra are lost
    EXPECT_FLOAT_EQ(palette->scoreCounter, 0);
}

TEST_F(Palette, aSingleSampleKeepsTheWorldStillWhileTheCounterRuns) {
    start({night});
    score(1200);
    expectColor(background(), night.backgroundColor, "one sample");
    // -500 + 1200 = 700, beyond the 500 at which a cycle would wrap. With a single sample there is
    // nothing to blend to, so the counter simply runs on.
    EXPECT_FLOAT_EQ(palette->scoreCounter, 700);
}

TEST_F(Palette, applyingAColourSetMidRunReturnsToItsSampleZero) {
    start({sky, dusk});
    // Stops at a counter of 50, in the middle of a blend, so the indices and the counter all have
    // something to reset.
    score(550);
    // Takes effect within the call: no frame is stepped before the checks. The counter goes back
    // to -500, so the new set also gets its 500 quiet points.
    palette->setColorPallete({night, sky});
    expectColor(background(), night.backgroundColor, "the new set's base colour");
    EXPECT_EQ(palette->currentColor, 0);
    EXPECT_EQ(palette->nextColor, 0);
    EXPECT_FLOAT_EQ(palette->scoreCounter, -500);
}

TEST_F(Palette, anEmptySampleListFailsAndLeavesTheMaterialsAsTheyWere) {
    test::LogCapture log;
    // A colour of the test's own, so that "untouched" can be told from any colour that a failed
    // start might have painted.
    palette->backgroundColor->setColor(Color(0.1f, 0.2f, 0.3f));
    start({});
    expectColor(background(), Color(0.1f, 0.2f, 0.3f), "untouched");
    // The same failure surfaces in two ways: during start-up it is caught and logged with the
    // component and object names, while a direct call passes std::out_of_range to the caller.
    EXPECT_TRUE(log.contains("ColorPalette on \"ColorPalette\": start failed"));
    EXPECT_THROW(palette->setColorPallete({}), std::out_of_range);
}

TEST(ColorController, stepsFromRedToBlueInElevenColoursAndEndsBlue) {
    EngineHarness h;
    auto material = std::make_shared<Material>("test");
    auto& controller = h.object("Controller").addComponent<ColorController>();
    controller.colorMat = material;
    std::vector<Color> seen;
    h.step(); // start: white
    EXPECT_EQ(material->color(), Color::white());
    for (int frame = 0; frame < 120; ++frame) {
        h.step();
        // Records a colour only when it differs from the last one, so the result does not depend
        // on how many frames each step lasts.
        if (seen.empty() || !(seen.back() == material->color())) seen.push_back(material->color());
    }
    // Index 0 is white and index k stands for t = (k - 1) / 10. So index 1 is red at t = 0, index
    // 6 is the half-way mix at 0.5, and index 11 is blue at 1.
    ASSERT_EQ(seen.size(), 12u) << "white, then eleven steps";
    expectColor(seen[1], Color(1, 0, 0), "red first");
    expectColor(seen[6], Color(0.5f, 0, 0.5f), "half way");
    expectColor(seen.back(), Color(0, 0, 1), "ends blue");
    EXPECT_FLOAT_EQ(controller.colorChangerValue, 0);
}

TEST(ColorPalleteOption, findsTheFirstSetOfAName) {
    ColorPalleteOption table;
    table.colors = {{"MainColor", {sky}}, {"Color1", {dusk}}};
    ASSERT_NE(table.getColor("Color1"), nullptr);
    EXPECT_EQ(table.getColor("Color1")->colorSample[0].backgroundColor, dusk.backgroundColor);
    // An unknown name gives a null pointer and not an exception, so callers have to check before
    // they use the set.
    EXPECT_EQ(table.getColor("Color7"), nullptr);
}

TEST(ColorPalleteOption, readsColoursInHexAndInChannels) {
    ColorPalleteOption table = ColorPalleteOption::fromJson(
        R"({"colors": [{"color": "MainColor", "colorSample": [
             {"obstacleColor": "#FF8000", "backgroundColor": [0, 0.5, 1, 0.25]},
             {"obstacleColor": "#00000080", "backgroundColor": [1, 1, 1]}]}]})",
        "colors.json");
    const ColorSetData* set = table.getColor("MainColor");
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->colorSample.size(), 2u);
    // Hexadecimal 80 is 128, so the channel is 128 / 255, about 0.502 and not 0.5; the tolerance
    // is tight enough to notice. With six digits the alpha has to match that of a Color built from
    // three channels.
    expectColor(set->colorSample[0].obstacleColor, Color(1, 128 / 255.0f, 0), "hex");
    expectColor(set->colorSample[0].backgroundColor, Color(0, 0.5f, 1, 0.25f), "channels");
    // Eight digits carry the alpha in the last pair. In a list of channels it is the optional
    // fourth number.
    EXPECT_NEAR(set->colorSample[1].obstacleColor.a, 128 / 255.0f, 1e-6) << "hex with alpha";
}

// One faulty file: why labels the case, json is the text to read, and message is the error text to
// look for.
struct BadColours {
    const char* why;
    const char* json;
    const char* message;
};

TEST(ColorPalleteOption, badFilesNameTheFieldAtFault) {
    // Messages give the path to the fault with indices from zero. A repeated name is reported at
    // its second appearance, colors[1], and a channel outside the range at its own index. In the
    // last case colorSample is missing as well, but the expected message is about the unknown
    // field, which points straight at the misspelling.
    const BadColours cases[] = {
        {"syntax", R"({"colors": [)", "colors.json: [json.exception.parse_error"},
        {"not hex",
         R"({"colors": [{"color": "A", "colorSample": [{"obstacleColor": "#GG0000", "backgroundColor": "#000000"}]}]})",
         "colors[0].colorSample[0].obstacleColor: \"#GG0000\" is not a hexadecimal colour"},
        {"channel above 1",
         R"({"colors": [{"color": "A", "colorSample": [{"obstacleColor": [2, 0, 0], "backgroundColor": "#000000"}]}]})",
         "colors[0].colorSample[0].obstacleColor[0]: colour channels run from 0 to 1"},
        {"no samples", R"({"colors": [{"color": "A", "colorSample": []}]})",
         "colors[0].colorSample: needs at least one sample"},
        {"a set twice",
         R"({"colors": [{"color": "A", "colorSample": [{"obstacleColor": "#000000", "backgroundColor": "#000000"}]},
                                       {"color": "A", "colorSample": [{"obstacleColor": "#000000", "backgroundColor": "#000000"}]}]})",
         "colors[1].color: \"A\" is listed twice"},
        {"missing colour", R"({"colors": [{"color": "A", "colorSample": [{"obstacleColor": "#000000"}]}]})",
         "colors[0].colorSample[0].backgroundColor: missing"},
        {"misspelt field", R"({"colors": [{"color": "A", "colorSamples": []}]})",
         "colors[0]: unknown field \"colorSamples\""},
    };
    for (const BadColours& c : cases)
        test::expectContentError([&] { ColorPalleteOption::fromJson(c.json, "colors.json"); }, c.message, c.why);
}

TEST(ColorPalleteOption, theGamesMainColorSetKeepsObstaclesClearOfTheSkyThroughEveryBlend) {
    // Reads the game's real table by a relative path, so the test has to run from the directory
    // that contains data.
    const ColorPalleteOption table = ColorPalleteOption::load("data/colors.json");
    const ColorSetData* set = table.getColor("MainColor");
    ASSERT_NE(set, nullptr);
    ASSERT_GE(set->colorSample.size(), 4u);
    // Brightness is linear in the channels, so a blend's contrast lies between its two
    // samples' contrasts: with the sky the brighter one in every sample, no blend between two
    // of them washes the obstacles out. A dark sky with light obstacles would.
    auto luma = [](Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; };
    // The weights add up to 1, so brightness runs from 0 to 1. Samples with contrasts of 0.4 and
    // 0.6 give 0.5 half-way and never less than 0.4 in between, so checking the samples covers
    // every blend. The difference is signed: an obstacle brighter than its sky fails.
    for (const ColorSample& s : set->colorSample) EXPECT_GT(luma(s.backgroundColor) - luma(s.obstacleColor), 0.35f);
}

} // namespace
