// Node labels on the diagram: long names break into two lines or shorten in the middle, so
// names that share a beginning still read differently.
#include "render/diagram_painter.h"

#include <QFont>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

TEST(DiagramLabels, LongNamesStayApartWithinTheWidth) {
    QFont font;
    font.setPixelSize(11);
    font.setBold(true);
    const QFontMetricsF fm(font);
    const double width = fm.horizontalAdvance("vm-web-prod-01"); // about what a node holds
    const struct {
        QString name;
        int lines;
    } cases[] = {
        {"vm-web", 1},
        {"app-contoso-portal-westeurope", 2},
        {"app-contoso-api-westeurope", 2},
        {"vm-web-prod-eastus-001", 2},
        {"vm-web-prod-eastus-002", 2},
        {"stcontosoprodbackupsnapshots01", 1}, // nowhere to break: shortened in the middle
        {"stcontosoprodbackupsnapshots02", 1},
    };
    QStringList shown;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QStringList lines = render::fit_label(c.name, fm, width);
        EXPECT_EQ(lines.size(), c.lines);
        for (const QString& line : lines)
            EXPECT_LE(fm.horizontalAdvance(line), width + 0.5) << line.toStdString();
        if (c.lines == 2) {
            // Broken at a separator; a second line still too long loses its middle only.
            EXPECT_TRUE(c.name.startsWith(lines[0]));
            EXPECT_TRUE(c.name.endsWith(lines[1].right(2)));
        } else if (c.name.size() > 10) {
            EXPECT_TRUE(lines[0].startsWith(c.name.left(3)));
            EXPECT_TRUE(lines[0].endsWith(c.name.right(2)));
        }
        shown << lines.join("\n");
    }
    shown.removeDuplicates();
    EXPECT_EQ(shown.size(), static_cast<qsizetype>(std::size(cases)));
}

} // namespace
