/*
 * Computes positions for a group's active children and writes them into their RectTransforms. Both
 * arrangements work alike: measure the block the children will fill, align that block inside the
 * padding, then walk the children in order and hand each to place(). The arithmetic runs in x to
 * the right and y downward from the upper-left corner; place() alone converts this to the upward y
 * of RectTransform. The group's own size must be settled first, since everything is derived from
 * it.
 */
#include "LayoutGroup.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace updraft {
namespace {

// Inactive children and children without a RectTransform are left out, so they take up no space
// and leave no gap.
std::vector<RectTransform*> activeChildren(const Transform& parent) {
    std::vector<RectTransform*> out;
    for (Transform* child : parent.children())
        if (child->gameObject().activeSelf())
            if (auto* rt = child->gameObject().getComponent<RectTransform>()) out.push_back(rt);
    return out;
}

// Where a block of `used` length starts inside `available` for an alignment of 0, 0.5 or 1.
float alignedStart(float available, float used, float alignment) { return (available - used) * alignment; }

// The default covers the three left anchors.
float horizontalAlignment(TextAnchor a) {
    switch (a) {
    case TextAnchor::UpperCenter:
    case TextAnchor::MiddleCenter:
    case TextAnchor::LowerCenter: return 0.5f;
    case TextAnchor::UpperRight:
    case TextAnchor::MiddleRight:
    case TextAnchor::LowerRight: return 1;
    default: return 0;
    }
}

float verticalAlignment(TextAnchor a) { // 0 top, 1 bottom
    switch (a) {
    case TextAnchor::MiddleLeft:
    case TextAnchor::MiddleCenter:
    case TextAnchor::MiddleRight: return 0.5f;
    case TextAnchor::LowerLeft:
    case TextAnchor::LowerCenter:
    case TextAnchor::LowerRight: return 1;
    default: return 0;
    }
}

// Puts a child's rectangle with its upper-left corner at (x, -y) from the parent's upper-left
// corner, with the given size; anchors go to the parent's upper-left corner.
void place(RectTransform& child, float x, float y, Vec2 size) {
    Vec2 pivot = child.pivot();
    Vec2 anchor{0, 1};
    // Moves from the upper-left corner to the pivot and flips y. For x = 10, y = 20, size 100 × 40
    // and a central pivot, the position is (60, -40).
    Vec2 position{x + size.x * pivot.x, -y - size.y * (1 - pivot.y)};
    // With both anchors on one point their span is zero, so sizeDelta is the size itself. The
    // comparisons skip setters that would lay the child out again on frames where nothing moved.
    if (child.anchorMin() != anchor || child.anchorMax() != anchor) child.setAnchors(anchor, anchor);
    if (child.sizeDelta() != size) child.setSizeDelta(size);
    if (child.anchoredPosition() != position) child.setAnchoredPosition(position);
}

} // namespace

void VerticalLayoutGroup::arrangeChildren() {
    auto* self = gameObject().getComponent<RectTransform>();
    if (!self) return;
    auto children = activeChildren(transform());
    Vec2 size = self->size();
    float innerWidth = size.x - padding.left - padding.right;
    float total = 0;
    for (auto* c : children) total += c->size().y;
    // There is one gap fewer than children. The empty case is separate because size() - 1 would
    // wrap round on an unsigned zero.
    total += spacing * static_cast<float>(children.empty() ? 0 : children.size() - 1);
    // Children taller than the group make the free space negative: 300 in an inner height of 200
    // starts at -50 when centred, sticking out equally at both ends, and at -100 when aligned to
    // the bottom.
    float y =
        padding.top + alignedStart(size.y - padding.top - padding.bottom, total, verticalAlignment(childAlignment));
    for (auto* c : children) {
        Vec2 childSize = c->size();
        if (controlChildWidth) childSize.x = innerWidth;
        float x = padding.left + alignedStart(innerWidth, childSize.x, horizontalAlignment(childAlignment));
        place(*c, x, y, childSize);
        y += childSize.y + spacing;
    }
}

void GridLayoutGroup::arrangeChildren() {
    auto* self = gameObject().getComponent<RectTransform>();
    if (!self) return;
    auto children = activeChildren(transform());
    Vec2 size = self->size();
    float innerWidth = size.x - padding.left - padding.right;
    // A row of n cells has n - 1 gaps, so one gap is added to the width before dividing. Width
    // 320, cells of 100 and gaps of 10 give 330 / 110 = 3 columns. The minimum of 1 keeps the
    // divisions below valid in a narrow group or with a zero constraintCount.
    int columns = constraint == Constraint::FixedColumnCount
                      ? std::max(1, constraintCount)
                      : std::max(1, static_cast<int>(std::floor((innerWidth + spacing.x) / (cellSize.x + spacing.x))));
    int count = static_cast<int>(children.size());
    // With fewer children than columns only the occupied cells are aligned, so two children in a
    // four-column grid are centred as a pair.
    int usedColumns = std::min(columns, std::max(count, 1));
    // Rounds up: 7 children in 3 columns give 9 / 3 = 3 rows.
    int rows = (count + columns - 1) / columns;
    float usedWidth = static_cast<float>(usedColumns) * cellSize.x + static_cast<float>(usedColumns - 1) * spacing.x;
    float usedHeight = static_cast<float>(rows) * cellSize.y + static_cast<float>(std::max(rows - 1, 0)) * spacing.y;
    float startX = padding.left + alignedStart(innerWidth, usedWidth, horizontalAlignment(childAlignment));
    float startY = padding.top +
                   alignedStart(size.y - padding.top - padding.bottom, usedHeight, verticalAlignment(childAlignment));
    for (int i = 0; i < count; ++i) {
        // A part-filled last row starts at the same left edge as the full ones; it is not aligned
        // by itself.
        int column = i % columns, row = i / columns;
        place(*children[static_cast<size_t>(i)], startX + static_cast<float>(column) * (cellSize.x + spacing.x),
              startY + static_cast<float>(row) * (cellSize.y + spacing.y), cellSize);
    }
}

} // namespace updraft
