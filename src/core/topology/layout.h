// The grid layout of a diagram: children in a grid inside their container, containers in
// rows (by layer when the diagram has tiers), free nodes below; plus the canvas geometry
// the screen and the exports share.
#pragma once

#include "core/topology/document.h"

#include <string_view>
#include <vector>

namespace vantrel::topology {

inline constexpr double kCellWidth = 190, kCellHeight = 110;
inline constexpr double kNodeWidth = 160, kNodeHeight = 70;
inline constexpr double kPadding = 20, kHeader = 40, kGap = 36, kMaxRowWidth = 2200;
inline constexpr double kFreeGap = 72;
inline constexpr double kWindowAspect = 1.6; // width over height the container rows aim at
inline constexpr double kDefaultContainerWidth = 550, kDefaultContainerHeight = 400;

enum class Direction { TopBottom, LeftRight };

// "TB" / "LR"; anything else reads as top to bottom.
Direction parse_direction(std::string_view text);
const char* direction_name(Direction direction);

// Places every child of a top-level container, sizes those containers, places them and the
// free resource nodes: in rows top to bottom, or in columns left to right. Deterministic;
// edges play no part.
void layout(std::vector<Node>& nodes, Direction direction = Direction::TopBottom);

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

// Each node's box on the canvas (parent offsets added), in node order. Containers use their
// style size, resource nodes the nominal node size.
std::vector<Rect> canvas_rects(const std::vector<Node>& nodes);

// The box around all nodes; empty when there are none.
Rect bounds(const std::vector<Rect>& rects);

} // namespace vantrel::topology
