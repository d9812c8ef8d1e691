/*
 * Checks where rectangles end up on the screen, for single elements placed by anchors, offsets and
 * pivots and for children placed by grid and vertical layout groups. Most tests build a small
 * tree, run the layout and compare world corners, which are indexed from the lower left: 0 lower
 * left, 1 upper left, 2 upper right. The y axis points up, so rows further down have smaller
 * values. Sizes and offsets are in canvas units and corners in screen units, which differ by the
 * canvas's scale factor.
 */
#include "UiTestScene.h"

#include "platform/ui/LayoutGroup.h"

#include <gtest/gtest.h>

using namespace updraft;

namespace {

// Corners are float results of several transforms, so a hundredth of a unit of difference is
// accepted.
void expectCorner(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f);
    EXPECT_NEAR(actual.y, expected.y, 0.01f);
}

TEST(RectTransform, anchorsAndOffsetsFollowTheScreenAtTwoSizes) {
    struct Case {
        Vec2 screen;
        float scale; // match 0.5 between width and height scales
    };
    for (Case c : {Case{{1080, 1920}, 1.0f}, Case{{540, 960}, 0.5f}}) {
        test::EngineHarness h;
        // Comes before the canvas is made and laid out, because its scale factor depends on the
        // screen size.
        Input::setScreenSize(c.screen);
        auto& canvasObject = test::UiFixture::makeCanvas(c.screen);
        // A bar stretched along the bottom edge, 40 units in from both sides, 200 high.
        auto& bar = GameObject::create("Bar", &canvasObject.transform());
        auto& rt = bar.addComponent<RectTransform>();
        rt.setAnchors({0, 0}, {1, 0});
        rt.setPivot({0.5f, 0});
        // Offsets are measured from the anchors: the left edge is 0 + 40, the right edge 1080 - 40
        // = 1040, and the vertical ones 20 and 220 from the bottom. The bar is thus 1000 × 200
        // units, and at half scale its right edge lies at 520 pixels.
        rt.setOffsetMin({40, 20});
        rt.setOffsetMax({-40, 220});
        UiSystem::instance().layoutNow();
        EXPECT_NEAR(canvasObject.getComponent<Canvas>()->scaleFactor(), c.scale, 1e-4f);
        auto corners = rt.worldCorners();
        expectCorner(corners[0], Vec2{40, 20} * c.scale);
        expectCorner(corners[2], Vec2{1040, 220} * c.scale);
        EXPECT_NEAR(rt.size().x, 1000, 0.01f) << "canvas units do not change with the screen";
        EXPECT_EQ(rt.offsetMin(), (Vec2{40, 20}));
        EXPECT_EQ(rt.offsetMax(), (Vec2{-40, 220}));
    }
}

TEST(RectTransform, offsetsMoveOneEdgeAndKeepTheOther) {
    test::UiFixture ui;
    auto& panel = ui.element("Panel", ui.canvasObject.transform(), {0, 0}, {400, 300}, {0.5f, 0.5f}, {0.5f, 1});
    auto& rt = *panel.getComponent<RectTransform>();
    Vec2 top = rt.worldCorners()[1];
    Vec2 min = rt.offsetMin();
    // Lowering the minimum by 100 takes the height from 300 to 400, and the upper-left corner must
    // stay where it was. The x value is passed back unchanged, as the setter takes both parts.
    rt.setOffsetMin({min.x, min.y - 100}); // grow downwards, as a list reaching the bottom edge
    EXPECT_NEAR(rt.size().y, 400, 0.01f);
    expectCorner(rt.worldCorners()[1], top);
}

TEST(RectTransform, containsPointUnderRotationAndScale) {
    test::UiFixture ui;
    auto& box = ui.element("Box", ui.canvasObject.transform(), {0, 0}, {200, 100});
    // Doubled and turned by 90 degrees, the 200 × 100 box covers 200 across and 400 up. A point
    // 190 above the centre is inside the half height of 200, while 190 to the right is beyond the
    // half width of 100.
    box.transform().setLocalRotation(90);
    box.transform().setLocalScale({2, 2, 1});
    auto& rt = *box.getComponent<RectTransform>();
    ui.layout();
    EXPECT_TRUE(rt.containsWorldPoint({540, 960 + 190})); // long axis is vertical now
    EXPECT_FALSE(rt.containsWorldPoint({540 + 190, 960}));
}

TEST(LayoutGroups, gridPlacesCellsRowByRowWithAFixedColumnCount) {
    test::UiFixture ui;
    auto& grid =
        ui.element<GridLayoutGroup>("Grid", ui.canvasObject.transform(), {0, 0}, {500, 800}, {0.5f, 1}, {0.5f, 1});
    auto& layout = *grid.getComponent<GridLayoutGroup>();
    layout.cellSize = {200, 220};
    layout.spacing = {20, 30};
    layout.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    layout.constraintCount = 2;
    layout.padding.left = 10;
    layout.padding.top = 5;
    std::vector<RectTransform*> tiles;
    // Five tiles in two columns fill three rows, the last one half empty. They are made 10 × 10 so
    // that the size check below proves the group applied its cell size.
    for (int i = 0; i < 5; ++i)
        tiles.push_back(ui.element("Tile", grid.transform(), {}, {10, 10}).getComponent<RectTransform>());
    auto hidden = ui.element("Hidden", grid.transform(), {}, {10, 10}).getComponent<RectTransform>();
    hidden->gameObject().setActive(false);
    ui.layout();
    // Upper-left corners relative to the grid's upper-left corner.
    Vec2 origin = grid.getComponent<RectTransform>()->worldCorners()[1];
    // The second column starts at 10 + 200 + 20 = 230. Rows start at -5, then -(5 + 220 + 30) =
    // -255, then another 250 lower at -505.
    Vec2 expected[5] = {{10, -5}, {230, -5}, {10, -255}, {230, -255}, {10, -505}};
    for (int i = 0; i < 5; ++i) {
        Vec2 upperLeft = tiles[static_cast<size_t>(i)]->worldCorners()[1] - origin;
        expectCorner(upperLeft, expected[i]);
        EXPECT_EQ(tiles[static_cast<size_t>(i)]->size(), (Vec2{200, 220}));
    }
}

TEST(LayoutGroups, verticalStacksChildrenWithSpacingAndStretchesTheirWidth) {
    test::UiFixture ui;
    auto& list = ui.element<VerticalLayoutGroup>("List", ui.canvasObject.transform(), {0, 0}, {600, 1000});
    auto& layout = *list.getComponent<VerticalLayoutGroup>();
    layout.spacing = 12;
    // In the order left, right, top, bottom: rows start 20 in and 8 down, and their width is 600 -
    // 20 - 20 = 560 instead of the 50 they were made with.
    layout.padding = {20, 20, 8, 0};
    std::vector<RectTransform*> rows;
    for (float height : {100.0f, 150.0f, 100.0f})
        rows.push_back(ui.element("Row", list.transform(), {}, {50, height}).getComponent<RectTransform>());
    ui.layout();
    Vec2 origin = list.getComponent<RectTransform>()->worldCorners()[1];
    // A row's top is the previous top less that row's height and the spacing: -8 - 100 - 12 =
    // -120, then -120 - 150 - 12 = -282. Heights are kept, so the taller middle row shows up in
    // the last value.
    float tops[3] = {-8, -120, -282};
    for (size_t i = 0; i < 3; ++i) {
        expectCorner(rows[i]->worldCorners()[1] - origin, {20, tops[i]});
        EXPECT_NEAR(rows[i]->size().x, 560, 0.01f);
    }
}

} // namespace
