// Every export of a collapsed diagram draws what the canvas shows: the containers with
// their counts and merged edges, none of the resources they stand for.
#include "core/topology/collapsed.h"
#include "core/topology/draft.h"
#include "fixtures/process.h"
#include "fixtures/temp_dir.h"
#include "fixtures/test_db.h"
#include "render/diagram_export.h"

#include <QImage>
#include <QSvgRenderer>
#include <SQLiteCpp/Transaction.h>
#include <gtest/gtest.h>

#include <fstream>

namespace topology = vantrel::topology;
namespace render = vantrel::render;
namespace store = vantrel::store;
using vantrel::testing::TempDir;
using vantrel::testing::TestDb;

namespace {

// 402 resources in three groups, 100 app-to-data links: collapsed on opening.
topology::Document collapsed_estate() {
    TestDb db;
    const auto project = db.store().create_project({.name = "E", .project_type = "x"}).id;
    SQLite::Transaction tx(db.db());
    // Returns the ids in insertion order, so the link loop below can pair the two groups by index.
    // The name also carries the index, which makes each one unique and lets the test search for a
    // hidden resource by name.
    auto fill = [&](const std::string& group, const std::string& type, int count) {
        std::vector<std::string> ids;
        for (int i = 0; i < count; ++i) {
            store::NewResource in;
            in.project_id = project;
            in.name = group + "-" + type + "-" + std::to_string(i);
            in.type = type;
            in.resource_group = group;
            ids.push_back(db.store().add_resource(in).id);
        }
        return ids;
    };
    const auto vms = fill("rg-app", "virtual-machine", 300);
    const auto disks = fill("rg-data", "disk", 100);
    fill("rg-sec", "key-vault", 2);
    // Links the first 100 of the 300 machines one to one with the 100 disks. All run from rg-app
    // to rg-data, so they merge into a single edge that reads "100 depends on". The bound must not
    // pass the disk count, since disks[i] is unchecked.
    for (int i = 0; i < 100; ++i)
        db.store().add_relationship({.project_id = project,
                                     .source_resource_id = vms[i],
                                     .target_resource_id = disks[i],
                                     .relationship_type = "depends_on"});
    // SQLiteCpp rolls an uncommitted transaction back when it is destroyed, so the rows are
    // committed before the layout reads them.
    tx.commit();
    return topology::build_and_layout(db.store(), project, topology::Direction::TopBottom, {})
        .document;
}

std::string pdf_text(const QByteArray& pdf) {
    TempDir dir;
    const auto path = (dir / "d.pdf").string();
    // The temporary stream closes at the end of this statement, so the file is complete before
    // pdftotext opens it.
    std::ofstream(path, std::ios::binary).write(pdf.constData(), pdf.size());
    // The "-" argument sends the text to standard output, which is what gets returned.
    return vantrel::testing::run_process("/usr/bin/pdftotext", {path, "-"}).out;
}

} // namespace

TEST(CollapsedExport, EveryFormatShowsTheAggregatesAndNotTheHiddenResources) {
    const auto doc = collapsed_estate();
    // The 402 resources must have become three containers and the 100 links one edge. The texts
    // expected below assume this, so the test stops here if it fails.
    ASSERT_EQ(doc.nodes.size(), 3u);
    ASSERT_EQ(doc.edges.size(), 1u);
    // The drawn formats are searched for label text, JSON for its count fields. Those two needles
    // have a space after the colon, so compact JSON would not match.
    struct Case {
        render::ExportFormat format;
        std::vector<std::string> shown;
    } cases[] = {
        {render::ExportFormat::Svg, {"300 resources", "300 Virtual Machine", "100 depends on"}},
        {render::ExportFormat::Drawio, {"300 resources", "100 Managed Disk", "100 depends on"}},
        {render::ExportFormat::Pdf, {"300 resources", "100 depends on", "rg-sec"}},
        {render::ExportFormat::Json, {"\"resourceCount\": 300", "\"count\": 100"}},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = render::export_bytes(c.format, doc, {"Estate", false});
        const std::string text =
            c.format == render::ExportFormat::Pdf ? pdf_text(bytes) : bytes.toStdString();
        SCOPED_TRACE(static_cast<int>(c.format));
        for (const auto& needle : c.shown)
            EXPECT_NE(text.find(needle), std::string::npos) << needle;
        // As a substring this also matches numbers 10 to 19 and 100 to 199, so one search covers
        // 111 of the hidden names. The needles above show that the text was really extracted, so
        // this absence means something.
        EXPECT_EQ(text.find("rg-app-virtual-machine-1"), std::string::npos);
        EXPECT_LT(bytes.size(), 200 * 1024);
    }
    EXPECT_TRUE(QSvgRenderer(render::render_svg(doc, true)).isValid());
}

// The PNG paints the type lines inside a collapsed box; an expanded empty box has none.
TEST(CollapsedExport, PngPaintsTheTypeLinesOfCollapsedBoxesOnly) {
    const auto collapsed = collapsed_estate();
    // The copy differs in the expanded flag alone. Boxes keep their position and size, so both
    // renderings are measured over the same band.
    auto expanded = collapsed;
    for (auto& n : expanded.nodes)
        n.data.expanded = true;
    auto ink_below_titles = [](const topology::Document& doc) {
        const QImage image = render::render_image(doc, false);
        const auto capture = render::capture_geometry(doc);
        const auto& box = doc.nodes[0];
        // The band of the count and type lines (their left part, clear of the merged
        // edge's label), in image pixels at scale 2.
        const QRectF band =
            capture.transform.mapRect(QRectF(box.x + 16, box.y + 40, *box.width / 2, 60));
        // The capture transform gives unscaled image coordinates, and the image has two pixels per
        // unit. A band edge at 10.7 lands on pixel 21. QRect built from two points includes both
        // corners, hence the <= in the loops.
        const QRect px(QPoint(int(band.left() * 2), int(band.top() * 2)),
                       QPoint(int(band.right() * 2), int(band.bottom() * 2)));
        // The band's bottom left pixel stands for the box fill, so it must lie inside the box and
        // clear of text.
        const QRgb fill = image.pixel(px.left(), px.bottom());
        int ink = 0;
        // A pixel counts as ink when it is more than 60 grey levels darker than the fill: on a
        // fill of 255, below 195. Faint smoothing at the edges of letters is ignored. The
        // comparison suits dark text on a light box, so the image is rendered light.
        for (int y = px.top(); y <= px.bottom(); ++y)
            for (int x = px.left(); x <= px.right(); ++x)
                if (qGray(image.pixel(x, y)) + 60 < qGray(fill)) ++ink;
        return ink;
    };
    EXPECT_GT(ink_below_titles(collapsed), 50);
    EXPECT_EQ(ink_below_titles(expanded), 0);
}
