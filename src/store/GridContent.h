#pragma once

#include "platform/core/Component.h"

#include <vector>

namespace updraft {

class GridStoreRowTemplate;
class RectTransform;

// The grid of one store tab: a tile cloned from the template for every item of the tab, in the
// members' order, in a scrolling content sized to them. Tiles are rebuilt on every fill.
class GridContent : public Component {
public:
    RectTransform* content = nullptr; // carries a GridLayoutGroup with a fixed column count
    GridStoreRowTemplate* rowTemplate = nullptr;
    std::vector<GridStoreRowTemplate*> allRows;
    GridStoreRowTemplate* selectedRow = nullptr;
    // The scrolling view; tiles well outside it are not drawn (optional).
    RectTransform* viewport = nullptr;

    // Skips the drawing of tiles more than a tile's height outside the view.
    void lateUpdate() override;

    void initSkin();
    void initShape();
    void initTrail();
    void initColor();
    // Removes every tile (they leave the screen at once and are destroyed at the end of the frame).
    void resetContent();
    // The content's height for the tiles: rows of cells with half a spacing to spare.
    void setContentSize();
    // Makes `selected` the one tile with the selected look; the previous one looks owned again.
    void resetSelection(GridStoreRowTemplate* selected);

private:
    void fillSkins(bool shapes);
    GridStoreRowTemplate& newTile();
    void finishFill();
    void scrollToTop();
};

} // namespace updraft
