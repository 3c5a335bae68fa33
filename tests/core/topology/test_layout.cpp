/*
 * Pins the geometry that layout() writes into a list of nodes: container sizes, child positions
 * inside them, and the placement of containers and free nodes on the canvas. The helpers build
 * that list with the containers first, and layout() changes it in place, so tests find nodes by
 * their input index afterwards. Child positions are relative to their container until
 * canvas_rects() adds the parent's position, and bounds() then encloses those rectangles.
 */
#include "core/topology/layout.h"

#include <gtest/gtest.h>

namespace topology = vantrel::topology;
using topology::Node;

namespace {

// The 550 by 400 size is only a starting value: layout() replaces it, for example with 240 by 190
// for an empty container.
Node container(std::string id, std::optional<double> layer = {}) {
    Node n;
    n.id = std::move(id);
    n.type = topology::kContainerNode;
    n.data.layer = layer;
    n.width = 550;
    n.height = 400;
    return n;
}

// Without a parent the node is free, and layout() places it on the canvas instead of in a
// container's grid.
Node child(std::string id, std::optional<std::string> parent) {
    Node n;
    n.id = std::move(id);
    n.parent_id = std::move(parent);
    n.extent_parent = n.parent_id.has_value();
    return n;
}

// Puts all containers before all children, which are grouped by container. Child i of container b
// is therefore at counts.size() plus the earlier counts plus i: with {3, 7}, the third child of c1
// is at 2 + 3 + 2 = 7. Containers beyond the end of layers get no layer.
std::vector<Node> boxes_with_children(const std::vector<int>& counts,
                                      const std::vector<std::optional<double>>& layers = {}) {
    std::vector<Node> nodes;
    for (size_t b = 0; b < counts.size(); ++b)
        nodes.push_back(
            container("c" + std::to_string(b), b < layers.size() ? layers[b] : std::nullopt));
    for (size_t b = 0; b < counts.size(); ++b)
        for (int i = 0; i < counts[b]; ++i)
            nodes.push_back(
                child("c" + std::to_string(b) + "-" + std::to_string(i), "c" + std::to_string(b)));
    return nodes;
}

} // namespace

// The expected grid has the square root of the child count, rounded up, as its columns, with at
// most 4. From two columns on the width is 190 per column plus 40, and the height is 110 per row
// plus 80. So 5 children take 3 columns and 2 rows, 610 by 300, while 17 stay at 4 columns and
// need a fifth row, 800 by 630. An empty container is as large as one with a single child.
TEST(TopologyLayout, ContainerGridSizes) {
    struct Case {
        int children;
        double width, height;
    } cases[] = {
        {0, 240, 190}, {1, 240, 190}, {2, 420, 190},  {4, 420, 300},
        {5, 610, 300}, {9, 610, 410}, {16, 800, 520}, {17, 800, 630},
    };
    for (const auto& c : cases) {
        auto nodes = boxes_with_children({c.children});
        topology::layout(nodes);
        EXPECT_EQ(nodes[0].width, c.width) << c.children;
        EXPECT_EQ(nodes[0].height, c.height) << c.children;
    }
}

TEST(TopologyLayout, ChildrenFillTheGridRowByRow) {
    auto nodes = boxes_with_children({5});
    topology::layout(nodes);
    const double expected[][2] = {{20, 60}, {210, 60}, {400, 60}, {20, 170}, {210, 170}};
    for (int s = 0; s < 5; ++s) {
        EXPECT_EQ(nodes[1 + s].x, expected[s][0]) << s;
        EXPECT_EQ(nodes[1 + s].y, expected[s][1]) << s;
    }
}

TEST(TopologyLayout, DeterministicContainersWrapAt2200) {
    // Five children make a container 610 wide and 300 high, so with the gap of 36 the next one
    // starts 646 further right and the next row 336 lower.
    auto nodes = boxes_with_children({5, 5, 5, 5, 1});
    topology::layout(nodes);
    EXPECT_EQ(nodes[0].x, 0);
    EXPECT_EQ(nodes[1].x, 646);
    EXPECT_EQ(nodes[2].x, 1292);
    EXPECT_EQ(nodes[2].y, 0);
    EXPECT_EQ(nodes[3].x, 0); // 1938 + 610 > 2200
    EXPECT_EQ(nodes[3].y, 336);
    EXPECT_EQ(nodes[4].x, 646);
    EXPECT_EQ(nodes[4].y, 336);
}

TEST(TopologyLayout, LayeredRowsByAscendingLayerAndNeverWrap) {
    // Layers 2, 0, 0 and none: rows are layer 0 (two), layer 2, then 99.
    auto nodes = boxes_with_children({1, 5, 1, 17}, {2.0, 0.0, 0.0, std::nullopt});
    // The indices below follow the input, not the rows: nodes[1] and nodes[2] share layer 0, while
    // nodes[0] comes after them.
    topology::layout(nodes);
    EXPECT_EQ(nodes[1].x, 0);
    EXPECT_EQ(nodes[1].y, 0);
    EXPECT_EQ(nodes[2].x, 646);
    EXPECT_EQ(nodes[2].y, 0);
    EXPECT_EQ(nodes[0].y, 336); // tallest of row 0 is 300
    EXPECT_EQ(nodes[3].y, 336 + 190 + 36);
    EXPECT_EQ(nodes[3].x, 0);

    // Ten wide tiers in one layer stay on one row.
    std::vector<int> counts(10, 9);
    // Each container is 610 wide, so this row runs far past the 2200 at which containers without
    // layers wrap.
    std::vector<std::optional<double>> layers(10, 1.0);
    auto wide = boxes_with_children(counts, layers);
    topology::layout(wide);
    EXPECT_EQ(wide[9].y, 0);
    EXPECT_EQ(wide[9].x, 9 * 646);
}

TEST(TopologyLayout, FreeNodesGoBelowTheLastRow) {
    struct Case {
        std::vector<int> containers;
        int free;
        double start;
        int columns;
    } cases[] = {
        {{}, 1, 72, 1},
        {{}, 40, 72, 6},     // sqrt(40) rounds up to 7, clamped to 6
        {{5, 1}, 5, 372, 3}, // one row, tallest 300
        {{5, 5, 5, 5}, 4, 336 + 300 + 72, 2},
    };
    for (const auto& c : cases) {
        auto nodes = boxes_with_children(c.containers);
        // Free nodes are appended after the containers and their children, so the first one lands
        // at this index.
        const size_t first = nodes.size();
        for (int i = 0; i < c.free; ++i)
            nodes.push_back(child("f" + std::to_string(i), {}));
        topology::layout(nodes);
        for (int s = 0; s < c.free; ++s) {
            // Columns are the rounded-up square root of the free count. With 5 free nodes in 3
            // columns, s = 4 is in column 1 of row 1, at x 190 and y 372 + 110 = 482.
            EXPECT_EQ(nodes[first + s].x, (s % c.columns) * 190.0) << s;
            EXPECT_EQ(nodes[first + s].y, c.start + (s / c.columns) * 110.0) << s;
        }
    }
}

// Left to right turns the rows of containers into columns and puts free nodes to their
// right; the grid inside each container stays as it was.
TEST(TopologyLayout, LeftRightStacksContainersInColumns) {
    auto tb = boxes_with_children({3, 7});
    tb.push_back(child("free", {}));
    // Copied before either layout runs, so both directions start from the same input.
    auto lr = tb;
    topology::layout(tb);
    topology::layout(lr, topology::Direction::LeftRight);
    const auto& c0 = lr[0];
    const auto& c1 = lr[1];
    EXPECT_EQ(c0.x, 0);
    EXPECT_EQ(c1.x, 0); // same column
    // Three children make c0 300 high, so c1 starts at 336; top to bottom it would be beside c0 at
    // y 0.
    EXPECT_EQ(c1.y, *c0.height + 36);
    EXPECT_NE(tb[1].y, c1.y);
    for (size_t i = 2; i + 1 < tb.size(); ++i) { // children keep their place in the box
        EXPECT_EQ(tb[i].x, lr[i].x) << i;
        EXPECT_EQ(tb[i].y, lr[i].y) << i;
    }
    const auto& free = lr.back();
    // The wider container is c1 at 610, which puts the free node at 682.
    EXPECT_EQ(free.x, std::max(*c0.width, *c1.width) + 72);
    EXPECT_EQ(free.y, 0);
}

TEST(TopologyLayout, SameInputSamePositionsAndCanvasRectsAddParents) {
    auto a = boxes_with_children({3, 7});
    a.push_back(child("free", {}));
    auto b = a;
    topology::layout(a);
    topology::layout(b);
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].x, b[i].x);
        EXPECT_EQ(a[i].y, b[i].y);
    }
    const auto rects = topology::canvas_rects(a);
    // c1's third child: c1 at x 456 (420 + 36), child at (400, 60).
    const auto& r = rects[2 + 3 + 2];
    EXPECT_EQ(r.x, 456 + 400);
    EXPECT_EQ(r.y, 60);
    EXPECT_EQ(r.width, 160);
    const auto all = topology::bounds(rects);
    EXPECT_EQ(all.x, 0);
    EXPECT_EQ(all.y, 0);
    // The right edge is that of c1; the free node sits below at x 0 and does not widen the bounds.
    EXPECT_EQ(all.width, 456 + 610);
    EXPECT_TRUE(topology::bounds({}).empty());
}
