/*
 * Places and sizes diagram nodes in place, then turns them into canvas rectangles. layout sorts
 * the nodes into top-level containers, children and free nodes, and sizes every top-level
 * container before placing any, because the rows are built from those sizes. Free nodes come last,
 * since they start beyond the final row. Child positions stay relative to their container;
 * canvas_rects adds the parent offsets, and bounds encloses the rectangles that result.
 */
#include "core/topology/layout.h"

#include "core/topology/collapsed.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <unordered_map>

namespace vantrel::topology {

Direction parse_direction(std::string_view text) {
    return text == "LR" ? Direction::LeftRight : Direction::TopBottom;
}

const char* direction_name(Direction direction) {
    return direction == Direction::LeftRight ? "LR" : "TB";
}

namespace {

// Aims at a square grid: the rounded-up square root of the count, capped. Five items give 3
// columns; thirty give 6, cut to 4 when the cap is 4. No items still give 1, so callers can divide
// by the result.
int grid_columns(std::size_t count, int max_columns) {
    const int c =
        count == 0 ? 1 : static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    return std::clamp(c, 1, max_columns);
}

} // namespace

// Top-level containers and free nodes are placed along two axes: "along" runs inside a
// row (top to bottom: x) and "across" from row to row (top to bottom: y); left to right
// swaps them, so tiers become columns. Children keep their grid inside the container.
void layout(std::vector<Node>& nodes, Direction direction) {
    const bool lr = direction == Direction::LeftRight;
    auto place = [lr](Node& n, double along, double across) {
        n.x = lr ? across : along;
        n.y = lr ? along : across;
    };
    // Both read the optional sizes unchecked, so they may be called only on top-level containers,
    // and only after the sizing loop below has filled width and height.
    auto extent_along = [lr](const Node& n) { return lr ? *n.height : *n.width; };
    auto extent_across = [lr](const Node& n) { return lr ? *n.width : *n.height; };

    // The keys are views into the nodes' own parent ids, so the vector must not be resized nor
    // those ids changed while this map is in use. Indices are added in node order, which keeps the
    // result deterministic.
    std::unordered_map<std::string_view, std::vector<std::size_t>> children;
    std::vector<std::size_t> containers, free_nodes;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node& n = nodes[i];
        if (n.is_container()) {
            if (!n.parent_id) containers.push_back(i);
        } else if (n.parent_id) {
            children[*n.parent_id].push_back(i);
        } else {
            free_nodes.push_back(i);
        }
    }

    bool layered = false;
    for (std::size_t c : containers) {
        Node& box = nodes[c];
        // A single container with a layer switches the whole diagram to tiers.
        layered = layered || box.data.layer.has_value();
        if (box.is_collapsed()) {
            box.width = kCollapsedWidth;
            box.height = kCollapsedHeight;
            continue;
        }
        auto it = children.find(box.id);
        const std::size_t count = it == children.end() ? 0 : it->second.size();
        const int columns = grid_columns(count, 4);
        // Division rounded up: 5 children in 3 columns give (5 + 2) / 3 = 2 rows. An empty
        // container still gets one row.
        const int rows = std::max<int>(1, static_cast<int>((count + columns - 1) / columns));
        for (std::size_t s = 0; s < count; ++s) {
            Node& child = nodes[it->second[s]];
            // Relative to the container's corner, below its header. The fifth of five children (s
            // = 4, 3 columns) lands in column 1, row 1: x = 20 + 190 = 210, y = 40 + 20 + 110 =
            // 170.
            child.x = kPadding + static_cast<double>(s % columns) * kCellWidth;
            child.y =
                kHeader + kPadding + std::floor(static_cast<double>(s / columns)) * kCellHeight;
        }
        box.width = std::max(kPadding * 2 + columns * kCellWidth, 240.0);
        box.height = kHeader + kPadding * 2 + rows * kCellHeight;
    }

    // The row that ends the containers: free nodes start beyond it.
    double last_row = 0, last_row_depth = 0;
    bool any_row = false;
    if (layered) {
        // The ordered map yields tiers from the lowest layer up; containers without a layer go
        // under 99. A layer number nobody uses leaves no gap.
        std::map<double, std::vector<std::size_t>> layers;
        for (std::size_t c : containers)
            layers[nodes[c].data.layer.value_or(99)].push_back(c);
        double across = 0;
        for (const auto& [layer, members] : layers) {
            double along = 0, deepest = 0;
            for (std::size_t c : members) {
                place(nodes[c], along, across);
                along += extent_along(nodes[c]) + kGap;
                deepest = std::max(deepest, extent_across(nodes[c]));
            }
            last_row = across;
            last_row_depth = deepest;
            any_row = true;
            across += deepest + kGap;
        }
    } else {
        // The hundreds of boxes of a collapsed estate would stack into a tall strip at the
        // usual row width: their rows widen until the whole is about as wide as a window.
        double area = 0;
        bool collapsed = false;
        for (std::size_t c : containers) {
            area += (*nodes[c].width + kGap) * (*nodes[c].height + kGap);
            collapsed = collapsed || nodes[c].is_collapsed();
        }
        // For a width w the height is about area / w, so w = sqrt(area * 1.6) gives the wanted
        // proportion: an area of 10,000,000 gives 4000 by 2500.
        const double row_width =
            collapsed ? std::max(kMaxRowWidth, std::sqrt(area * kWindowAspect)) : kMaxRowWidth;
        double along = 0, across = 0, deepest = 0;
        for (std::size_t c : containers) {
            const double extent = extent_along(nodes[c]);
            // Boxes 610 long start at 0, 646 and 1292; the fourth would end at 1938 + 610 = 2548,
            // past 2200, so it opens a new row. The test for along > 0 lets a box longer than the
            // row stand alone without an empty row before it.
            if (along > 0 && along + extent > row_width) {
                across += deepest + kGap;
                along = 0;
                deepest = 0;
            }
            place(nodes[c], along, across);
            along += extent + kGap;
            deepest = std::max(deepest, extent_across(nodes[c]));
            any_row = true;
        }
        last_row = across;
        last_row_depth = deepest;
    }

    const double start = any_row ? last_row + last_row_depth + kFreeGap : kFreeGap;
    const int columns = grid_columns(free_nodes.size(), 6);
    // The cell sides swap with the axes, so the spacing stays 190 in x and 110 in y in either
    // direction.
    const double cell_along = lr ? kCellHeight : kCellWidth;
    const double cell_across = lr ? kCellWidth : kCellHeight;
    for (std::size_t s = 0; s < free_nodes.size(); ++s)
        place(nodes[free_nodes[s]], static_cast<double>(s % columns) * cell_along,
              start + std::floor(static_cast<double>(s / columns)) * cell_across);
}

std::vector<Rect> canvas_rects(const std::vector<Node>& nodes) {
    // Holds views into the node ids. With duplicate ids, emplace keeps the first node as the
    // parent.
    std::unordered_map<std::string_view, std::size_t> index;
    index.reserve(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i)
        index.emplace(nodes[i].id, i);
    std::vector<Rect> rects(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node& n = nodes[i];
        Rect r{n.x, n.y, kNodeWidth, kNodeHeight};
        if (n.is_container()) {
            r.width = n.width.value_or(kDefaultContainerWidth);
            r.height = n.height.value_or(kDefaultContainerHeight);
        }
        // Walk up the parents; the step limit ends a cycle a hand-edited file could hold.
        const Node* at = &n;
        for (int step = 0; at->parent_id && step < 16; ++step) {
            auto it = index.find(*at->parent_id);
            // An unknown parent ends the walk; the offsets added so far stand.
            if (it == index.end()) break;
            at = &nodes[it->second];
            r.x += at->x;
            r.y += at->y;
        }
        rects[i] = r;
    }
    return rects;
}

Rect bounds(const std::vector<Rect>& rects) {
    if (rects.empty()) return {};
    // Starts from the first rectangle rather than from zero, so a diagram far from the origin is
    // not stretched back to it.
    double x0 = rects[0].x, y0 = rects[0].y, x1 = x0 + rects[0].width, y1 = y0 + rects[0].height;
    for (const Rect& r : rects) {
        x0 = std::min(x0, r.x);
        y0 = std::min(y0, r.y);
        x1 = std::max(x1, r.x + r.width);
        y1 = std::max(y1, r.y + r.height);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace vantrel::topology
