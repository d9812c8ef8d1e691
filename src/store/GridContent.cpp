/*
 * Fills the store's grid with the tiles of one tab at a time. Each init method clears the old
 * tiles, clones the template for every entry it keeps and then calls finishFill, which sizes the
 * content and scrolls it to the top. allRows holds the current tiles; the content's height and the
 * hiding of far tiles both work from it.
 */
#include "GridContent.h"

#include "store/GridStoreRowTemplate.h"

#include "platform/core/GameObject.h"
#include "platform/core/Prefabs.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "player/SkinManager.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace updraft {

namespace {
SkinManager& catalogue() {
    if (!SkinManager::Instance) throw std::logic_error("store: the scene has no cosmetics catalogue");
    return *SkinManager::Instance;
}
} // namespace

void GridContent::initSkin() { fillSkins(false); }

void GridContent::initShape() { fillSkins(true); }

void GridContent::initTrail() {
    resetContent();
    for (const auto& entry : catalogue().getTrailsStoreData())
        if (entry) newTile().init(entry->storeSprite, entry->trail, entry->price, entry->owned, entry->selected);
    finishFill();
}

void GridContent::initColor() {
    resetContent();
    for (const auto& entry : catalogue().getColorSetsStoreData())
        if (entry) newTile().init(entry->storeSprite, entry->colorSet, entry->price, entry->owned, entry->selected);
    finishFill();
}

// Skins and shapes share one catalogue list, split by isShape. A skipped entry gets no tile, so it
// leaves no gap in the grid.
void GridContent::fillSkins(bool shapes) {
    resetContent();
    for (const auto& entry : catalogue().getSkinsStoreData())
        if (entry && entry->isShape == shapes)
            newTile().init(entry->storeSprite, entry->skin, entry->price, entry->owned, entry->selected);
    finishFill();
}

GridStoreRowTemplate& GridContent::newTile() {
    if (!rowTemplate || !content) throw std::logic_error("store: the grid has no tile template or content");
    GameObject& tile = Prefabs::clone(rowTemplate->gameObject(), &content->transform());
    auto* row = tile.getComponent<GridStoreRowTemplate>();
    if (!row) throw std::logic_error("store: the tile template carries no GridStoreRowTemplate");
    // The tile must be listed here, or it would be missing from the height, the hiding and the
    // next reset.
    allRows.push_back(row);
    return *row;
}

void GridContent::finishFill() {
    rowTemplate->gameObject().setActive(false);
    setContentSize();
    scrollToTop();
}

void GridContent::scrollToTop() {
    // Each tab opens at its first row, whatever the tab before was scrolled to or gliding at.
    if (!content) return;
    // Stopped before the position is set, or a glide still under way would carry the new tab off
    // its top.
    if (auto* scroll = content->gameObject().getComponentInParent<ScrollRect>()) scroll->stopMovement();
    Vec2 at = content->anchoredPosition();
    content->setAnchoredPosition({at.x, 0});
}

void GridContent::resetContent() {
    // Cleared first, because it points at one of the tiles about to be destroyed.
    selectedRow = nullptr;
    for (GridStoreRowTemplate* row : allRows) {
        // Switched off before it is destroyed, so the old tile is out of view even if its removal
        // comes later.
        row->gameObject().setActive(false);
        destroy(row->gameObject());
    }
    allRows.clear();
}

void GridContent::setContentSize() {
    if (!content) return;
    auto* grid = content->getComponent<GridLayoutGroup>();
    if (!grid) throw std::logic_error("store: the grid's content has no grid layout");
    const float n = static_cast<float>(allRows.size());
    const float h = grid->cellSize.y;
    const float s = grid->spacing.y;
    const float c = static_cast<float>(grid->constraintCount > 0 ? grid->constraintCount : 1);
    // A partly filled row counts as a whole one: 7 tiles in 3 columns need 3 rows.
    const float rows = std::ceil(n / c);
    Vec2 size = content->sizeDelta();
    // With cells 200 high and a spacing of 20, those 3 rows give 3 * 200 + 3.5 * 20 = 670. The
    // gaps between them take 2 spacings, and 1.5 are left over as room.
    size.y = rows * h + (rows + 0.5f) * s;
    content->setSizeDelta(size);
}

// Hides tiles far from the viewport by their alpha instead of switching them off, so they keep
// their places in the layout.
void GridContent::lateUpdate() {
    if (!viewport) return;
    auto view = viewport->worldCorners();
    // Corners 0 and 2 lie opposite each other; min and max sort out which is lower.
    float viewBottom = std::min(view[0].y, view[2].y), viewTop = std::max(view[0].y, view[2].y);
    for (GridStoreRowTemplate* row : allRows) {
        auto* group = row->getComponent<CanvasGroup>();
        auto* rect = row->getComponent<RectTransform>();
        if (!group || !rect) continue;
        auto corners = rect->worldCorners();
        float bottom = std::min(corners[0].y, corners[2].y), top = std::max(corners[0].y, corners[2].y);
        float margin = top - bottom;
        // One tile height of margin is allowed on each side. For a view from 0 to 1000 and tiles
        // 200 high, a top at -150 still shows and one at -250 does not.
        bool near = top + margin >= viewBottom && bottom - margin <= viewTop;
        group->alpha = near ? 1.0f : 0.0f;
        group->blocksRaycasts = near;
    }
}

// The tile selected before gets itemBought() before the new one is remembered. Passing the tile
// already selected calls it on that same tile.
void GridContent::resetSelection(GridStoreRowTemplate* selected) {
    if (selectedRow) selectedRow->itemBought();
    selectedRow = selected;
}

} // namespace updraft
