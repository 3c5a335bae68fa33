/*
 * Builds small topology documents, renders them as PNG, PDF, SVG and draw.io, and reads the
 * results back with independent parsers. Most tests share sample(), whose nodes and edges cover
 * known and unknown icons, text that needs escaping, and three edge looks. PNG is checked by size
 * and pixels, PDF through the poppler command line tools, and the two XML formats by streaming
 * through their elements. The last test covers the icon lookup that the renderers fall back on.
 */
#include "core/error.h"
#include "core/topology/builder.h"
#include "core/topology/layout.h"
#include "core/topology/style.h"
#include "fixtures/process.h"
#include "fixtures/temp_dir.h"
#include "render/diagram_export.h"
#include "render/drawio.h"
#include "render/icons.h"

#include <QFile>
#include <QImage>
#include <QSet>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace topology = vantrel::topology;
namespace render = vantrel::render;
namespace store = vantrel::store;
using vantrel::testing::TempDir;

namespace {

// The program's full path, from PATH.
std::string which(const std::string& name) {
    // Without PATH only /usr/bin is searched. A program that is not found comes back as its bare
    // name, which leaves the failure to the caller's exit code check.
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "/usr/bin";
    for (size_t start = 0; start <= rest.size();) {
        // The last entry has no colon after it, so find returns npos and min cuts that to the
        // string's length. For "/a:/b" the pieces end at 2 and 5, then start becomes 6, beyond the
        // size of 5, and the loop ends.
        const size_t end = std::min(rest.find(':', start), rest.size());
        const auto candidate = std::filesystem::path(rest.substr(start, end - start)) / name;
        if (std::filesystem::exists(candidate)) return candidate.string();
        start = end + 1;
    }
    return name;
}

// Two groups, a free node, and edges of a solid, a dashed and a step kind.
topology::Document sample() {
    std::vector<store::Resource> rows;
    auto add = [&](const char* id, const char* type, const char* group) {
        store::Resource r;
        r.id = id;
        r.name = std::string("res-") + id;
        r.type = type;
        // An empty group leaves the field unset instead of storing an empty string.
        if (group[0]) r.resource_group = group;
        r.azure_resource_id = std::string("/x/") + id;
        rows.push_back(r);
    };
    add("a", "virtual-machine", "rg-app");
    add("b", "database", "rg-app");
    add("c", "vnet", "rg-net");
    // A type without an icon of its own, so this node gets the generic one.
    add("d", "microsoft.unknown/things", "rg-net");
    std::vector<store::Relationship> rels;
    auto link = [&](const char* id, const char* s, const char* t, const char* evidence) {
        store::Relationship r;
        r.id = id;
        r.source_resource_id = s;
        r.target_resource_id = t;
        r.relationship_type = "connects_to";
        r.evidence_type = evidence;
        r.confidence = 0.9;
        rels.push_back(r);
    };
    // The evidence type decides the look of the line: the draw.io test expects e2, which is
    // inferred, to be dashed, and e1, which is direct, to have its own stroke colour.
    link("e1", "a", "b", "direct");
    link("e2", "a", "c", "inferred");
    auto doc = topology::build_deterministic(rows, rels).document;
    topology::Node free;
    free.id = "f";
    // The label holds all three characters that XML text has to escape, and the icon path climbs
    // out of the icon directory, so it must end at the generic icon.
    free.data.label = "free <&> node";
    free.data.icon_path = "/icons/azure/Icons/../../etc/passwd";
    doc.nodes.push_back(free);
    // Runs after the free node is added so that it is laid out with the others. The step edge can
    // come later, because the layout takes nodes alone.
    topology::layout(doc.nodes);
    topology::Edge step;
    step.id = "ai-edge-0";
    step.source = "f";
    step.target = "d";
    step.type = "smoothstep";
    step.style = topology::edge_style("inferred", 0.5);
    doc.edges.push_back(step);
    return doc;
}

int non_background_pixels(const QImage& image) {
    // Takes the top left pixel as the background, so nothing may be painted in that corner. Every
    // second pixel in both directions is sampled, so the result is about a quarter of the painted
    // area.
    const QRgb background = image.pixel(0, 0);
    int count = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (image.pixel(x, y) != background) ++count;
    return count;
}

} // namespace

TEST(DiagramPng, SizeRulesAtScaleTwoAndPaintedContent) {
    struct Case {
        const char* name;
        topology::Document doc;
        int width, height; // before the scale of 2
    };
    topology::Document wide; // one container 5000 wide: scaled to 2048 on its long side
    topology::Node box;
    box.id = "rg:wide";
    box.type = topology::kContainerNode;
    box.width = 5000;
    box.height = 500;
    wide.nodes.push_back(box);
    const auto s = sample();
    // The expected size is the plain bounds of the nodes. That holds while the sample needs
    // neither shrinking to 2048 nor raising to 256; a sample grown beyond these limits needs
    // another expectation.
    const auto b = topology::bounds(topology::canvas_rects(s.nodes));
    const Case cases[] = {
        {"empty", {}, 256, 256},
        {"sample", s, static_cast<int>(std::round(b.width)),
         static_cast<int>(std::round(b.height))},
        {"wide", wide, 2048, 256}, // 500 * 2048 / 5000 = 205, raised to 256
    };
    for (const auto& c : cases) {
        const QByteArray png = render::render_png(c.doc, false);
        QImage image;
        ASSERT_TRUE(image.loadFromData(png, "PNG")) << c.name;
        EXPECT_EQ(image.width(), 2 * c.width) << c.name;
        EXPECT_EQ(image.height(), 2 * c.height) << c.name;
        EXPECT_EQ(image.pixelColor(0, 0), QColor("#ffffff")) << c.name;
        // The empty document has the minimum size but nothing painted on it, so it is left out of
        // the ink check.
        if (!c.doc.nodes.empty()) {
            EXPECT_GT(non_background_pixels(image), 1000) << c.name;
        }
    }
    const QImage dark = render::render_image(s, true);
    EXPECT_EQ(dark.pixelColor(0, 0), QColor("#0f1217"));
}

TEST(DiagramPdf, OneA3LandscapePageWithTheTitleLines) {
    TempDir dir;
    const auto path = (dir / "topology-draft.pdf").string();
    {
        const QByteArray pdf = render::render_pdf(sample(), "Contoso", "16/12/2026", false);
        // The stream is a temporary and closes at the end of the statement, so the tools below
        // read a finished file.
        std::ofstream(path, std::ios::binary).write(pdf.constData(), pdf.size());
    }
    const auto info = vantrel::testing::run_process(which("pdfinfo"), {path});
    ASSERT_EQ(info.exit_code, 0) << info.err;
    // The newline directly after the 1 keeps a count such as 10 from matching.
    EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out;
    // A3 landscape is 420 by 297 mm. At 72 points to 25.4 mm that is 1190.55 by 841.89, which
    // pdfinfo rounds to these numbers.
    EXPECT_NE(info.out.find("1191 x 842 pts (A3)"), std::string::npos) << info.out;
    // With -layout the words of a printed line stay together, so whole title lines can be searched
    // for. Finding res-a as well shows that the diagram's labels are real text in the PDF and not
    // part of a picture.
    const auto text = vantrel::testing::run_process(which("pdftotext"), {"-layout", path, "-"});
    ASSERT_EQ(text.exit_code, 0) << text.err;
    for (const char* line : {"Contoso - Azure Topology Draft", "Generated: 16/12/2026",
                             "DRAFT - For orientation purposes only", "res-a"})
        EXPECT_NE(text.out.find(line), std::string::npos) << line << "\n" << text.out;
}

TEST(DiagramSvg, OneElementPerNodeAndEdgeAndRendersAsSvg) {
    const auto doc = sample();
    const QByteArray svg = render::render_svg(doc, false);
    QXmlStreamReader r(svg);
    QSet<QString> node_ids, edge_ids;
    int symbols = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement()) continue;
        const QString cls = r.attributes().value("class").toString();
        // Nodes carry a second class after "node", as in "node resource", so the prefix with its
        // space is matched. Edges have the one class and are compared whole.
        if (r.name() == QLatin1String("g") && cls.startsWith("node "))
            node_ids.insert(r.attributes().value("data-id").toString());
        if (r.name() == QLatin1String("path") && cls == "edge")
            edge_ids.insert(r.attributes().value("data-id").toString());
        if (r.name() == QLatin1String("symbol")) ++symbols;
    }
    // On a parse error the message quotes up to 300 bytes of the SVG, starting 200 before the
    // reported position, or at the beginning if the error comes earlier than that.
    ASSERT_FALSE(r.hasError())
        << r.errorString().toStdString() << " at " << r.lineNumber() << ":" << r.columnNumber()
        << "\n"
        << svg.mid(std::max<qint64>(0, r.characterOffset() - 200), 300).toStdString();
    EXPECT_EQ(node_ids.size(), static_cast<qsizetype>(doc.nodes.size()));
    EXPECT_EQ(edge_ids, (QSet<QString>{"e1", "e2", "ai-edge-0"}));
    // Each icon is defined once as a symbol and then referenced. Five nodes carry icons, but d and
    // the free node share the generic one, which leaves four.
    EXPECT_EQ(symbols, 4); // vm, database, vnet, and the generic icon twice used
    // The label must be escaped exactly once; a second pass would turn &lt; into &amp;lt; and fail
    // here.
    EXPECT_TRUE(svg.contains("free &lt;&amp;&gt; node"));
    EXPECT_TRUE(QSvgRenderer(svg).isValid());
}

// Names of one VM's NIC and public IP share their first fifteen characters; the SVG must
// still tell them apart, as the PNG and the PDF do.
TEST(DiagramSvg, NamesThatShareABeginningStayDifferent) {
    std::vector<store::Resource> rows;
    for (const char* name : {"vm-web-prod-01-nic", "vm-web-prod-01-pip", "vm-web-prod-01"}) {
        store::Resource r;
        r.id = name;
        r.name = name;
        r.type = "network-interface";
        rows.push_back(r);
    }
    auto doc = topology::build_deterministic(rows, {}).document;
    topology::layout(doc.nodes);
    const QByteArray svg = render::render_svg(doc, false);
    QXmlStreamReader r(svg);
    QStringList shown, current;
    bool in_node = false;
    while (!r.atEnd()) {
        r.readNext();
        // Recomputed at each opening g, so text is collected only while the most recently opened
        // group is a resource node.
        if (r.isStartElement() && r.name() == QLatin1String("g"))
            in_node = r.attributes().value("class") == QLatin1String("node resource");
        if (in_node && r.isStartElement() && r.name() == QLatin1String("text")) {
            // Moves the reader on to the closing tag of the text element. It accepts plain text
            // only: a child element would raise a parser error, which the hasError check after the
            // loop reports.
            const QString t = r.readElementText();
            // These two words can appear as texts of their own in a node and are not part of its
            // name.
            if (t != "inferred" && t != "ambiguous") current << t;
        }
        if (in_node && r.isEndElement() && r.name() == QLatin1String("g")) {
            // A name broken over two lines is joined again, so the comparison is between whole
            // labels and not between lines. The buffer is then cleared for the next node.
            shown << current.join("");
            current.clear();
            in_node = false;
        }
    }
    ASSERT_FALSE(r.hasError()) << r.errorString().toStdString();
    shown.sort();
    ASSERT_EQ(shown.size(), 3);
    for (const QString& s : shown)
        EXPECT_FALSE(s.isEmpty());
    // Cutting the names at the end would leave "vm-web-prod-01-" for both the nic and the pip, and
    // only two labels would survive this step.
    shown.removeDuplicates();
    EXPECT_EQ(shown.size(), 3) << shown.join(" | ").toStdString();
    for (const QString& s : shown)
        EXPECT_TRUE(s.endsWith("nic") || s.endsWith("pip") || s.endsWith("01")) << s.toStdString();
}

TEST(DiagramDrawio, FollowsTheMxGraphFileStructure) {
    const auto doc = sample();
    const QByteArray xml = render::render_drawio(doc);
    QXmlStreamReader r(xml);
    QStringList path;
    QSet<QString> seen;
    int vertices = 0, edges = 0, swimlanes = 0, images = 0;
    QString open_cell;
    bool open_cell_has_geometry = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isEndElement()) {
            // Cells 0 and 1 are the root and the default layer of an mxGraph file and have no
            // geometry. For the others the check has to wait for the closing tag, because
            // mxGeometry is a child of the cell.
            if (r.name() == QLatin1String("mxCell") && !open_cell.isEmpty() && open_cell != "0" &&
                open_cell != "1") {
                EXPECT_TRUE(open_cell_has_geometry) << open_cell.toStdString();
            }
            path.removeLast();
            continue;
        }
        if (!r.isStartElement()) continue;
        // Pushed before any of the continues below, since each closing tag pops one name. That
        // keeps the joined path equal to the real nesting.
        path << r.name().toString();
        const auto a = r.attributes();
        if (r.name() == QLatin1String("mxGeometry")) {
            EXPECT_EQ(a.value("as"), QLatin1String("geometry"));
            open_cell_has_geometry = true;
            continue;
        }
        if (r.name() != QLatin1String("mxCell")) continue;
        EXPECT_EQ(path.join('/'), "mxfile/diagram/mxGraphModel/root/mxCell");
        const QString id = a.value("id").toString();
        EXPECT_FALSE(seen.contains(id)) << "duplicate id " << id.toStdString();
        open_cell = id;
        open_cell_has_geometry = false;
        // A parent must have been written before its children, so containers have to precede the
        // nodes inside them. Cell 0 is the top and has no parent.
        if (id != "0") {
            EXPECT_TRUE(seen.contains(a.value("parent").toString())) << id.toStdString();
        }
        seen.insert(id);
        const QString style = a.value("style").toString();
        if (a.value("vertex") == QLatin1String("1")) {
            ++vertices;
            if (style.startsWith("swimlane;")) ++swimlanes;
            const int at = style.indexOf("image=data:image/svg+xml,");
            if (at >= 0) {
                ++images;
                // A semicolon ends a draw.io style entry, so the image data follows the comma
                // directly and runs to the next semicolon. That slice is decoded from base64 and
                // must begin like an SVG.
                const int start = at + int(strlen("image=data:image/svg+xml,"));
                const QByteArray icon = QByteArray::fromBase64(
                    style.mid(start, style.indexOf(';', start) - start).toLatin1());
                EXPECT_TRUE(icon.startsWith("<svg")) << id.toStdString();
            }
        }
        if (a.value("edge") == QLatin1String("1")) {
            ++edges;
            // Both ends must already have been read, so edges have to come after the nodes they
            // join.
            EXPECT_TRUE(seen.contains(a.value("source").toString()));
            EXPECT_TRUE(seen.contains(a.value("target").toString()));
            // Cell ids end in a colon and the edge's own id, hence the comparison by ending.
            if (id.endsWith(":e2")) {
                EXPECT_TRUE(style.contains("dashed=1;dashPattern=6 4;"));
            }
            if (id.endsWith(":e1")) {
                EXPECT_TRUE(style.contains("strokeColor=#10b981;"));
            }
        }
    }
    ASSERT_FALSE(r.hasError()) << r.errorString().toStdString();
    EXPECT_EQ(vertices, static_cast<int>(doc.nodes.size()));
    EXPECT_EQ(swimlanes, 2);
    // Each vertex that is not a container must carry an embedded icon, including the two that fall
    // back to the generic one.
    EXPECT_EQ(images, vertices - swimlanes);
    EXPECT_EQ(edges, 3);
}

TEST(DiagramIcons, UnknownOrEscapingPathsFallBackToTheGenericIcon) {
    const QString generic = ":/icons/azure/Icons/general/10001-icon-service-All-Resources.svg";
    // A known path comes back with the resource colon in front, and its spaces and plus sign
    // unchanged. A missing file and a path that climbs out of the icon directory both give the
    // generic icon.
    struct Case {
        std::string path;
        QString resource;
    } cases[] = {
        {"/icons/azure/Icons/networking/10061-icon-service-Virtual-Networks.svg",
         ":/icons/azure/Icons/networking/10061-icon-service-Virtual-Networks.svg"},
        {"/icons/azure/Icons/management + governance/00022-icon-service-Automation-Accounts.svg",
         ":/icons/azure/Icons/management + governance/00022-icon-service-Automation-Accounts.svg"},
        {"/icons/azure/Icons/compute/nope.svg", generic},
        {"/icons/azure/Icons/../../vantrel.qrc", generic},
        {"", generic},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(render::icon_resource(c.path), c.resource) << c.path;
        // The icon data must load for the fallback cases too, so a caller can draw whatever path
        // it was given.
        EXPECT_TRUE(QSvgRenderer(render::icon_svg(c.path)).isValid()) << c.path;
    }
}
