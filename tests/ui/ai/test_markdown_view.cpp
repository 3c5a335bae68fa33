// Markdown from a model on screen: tables in safe mode, links that open only for http, https
// and mailto, and images that are never fetched.
#include "fakes/fake_http.h"
#include "ui/ai/markdown_html.h"
#include "ui/ai/markdown_view.h"
#include "ui/ui_harness.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <gtest/gtest.h>

#include <map>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

// The checks search the whole output, not just attributes. A refused scheme must not survive as
// visible text either, and "onclick" would still be found if the raw tag were merely escaped, so
// the tag has to be dropped.
TEST(MarkdownHtml, RendersTablesAndDropsActiveContent) {
    const QString html =
        ui::markdown_to_html("| A | B |\n|---|---|\n| 1 | 2 |\n\n"
                             "[run](javascript:alert(1)) [disk](file:///etc/passwd) "
                             "[web](https://example.com/x)\n\n"
                             "<script>alert(1)</script><b onclick=\"x\">raw</b>\n");
    EXPECT_TRUE(html.contains("<table border=\"1\"")) << html.toStdString();
    EXPECT_TRUE(html.contains("<td>2</td>"));
    EXPECT_TRUE(html.contains("href=\"https://example.com/x\""));
    EXPECT_FALSE(html.contains("javascript:"));
    EXPECT_FALSE(html.contains("file:"));
    EXPECT_FALSE(html.contains("<script"));
    EXPECT_FALSE(html.contains("onclick"));
}

// Headings go down in size with their level, in both themes, and a "###" under a card
// heading (the Summary's "##" sections) is smaller than that heading.
TEST(MarkdownView, HeadingsShrinkWithTheirLevel) {
    for (const auto preference : {ui::ThemePreference::Light, ui::ThemePreference::Dark}) {
        UiHarness ui(preference);
        // Declared after the harness, so the view is destroyed first, while the window and context
        // it was built from still exist.
        ui::MarkdownView view(ui.window().context(),
                              "# One\n\n## Two\n\n### Three\n\n#### Four\n\n##### Five\n\n"
                              "###### Six\n\nBody text.\n");
        view.resize(600, 400);
        view.show();
        ui.settle();
        std::map<int, qreal> height; // level: the rendered line's height
        for (QTextBlock b = view.document()->begin(); b.isValid(); b = b.next()) {
            // Blocks without a laid-out line have nothing to measure, and lineAt(0) would not give
            // a valid line for them.
            if (!b.layout() || b.layout()->lineCount() == 0) continue;
            // The ascent of the first line stands for the font size. It is also what QFontMetricsF
            // gives for the card heading below, so both sides of that comparison measure the same
            // thing.
            const qreal h = b.layout()->lineAt(0).ascent();
            if (b.blockFormat().headingLevel() > 0) height[b.blockFormat().headingLevel()] = h;
        }
        // operator[] adds a zero for a level that is missing, which would make the comparisons
        // below meaningless, so all six levels must be there first. The body text has heading
        // level 0 and was left out.
        ASSERT_EQ(height.size(), 6u);
        for (int level = 2; level <= 6; ++level)
            EXPECT_LT(height[level], height[level - 1]) << "h" << level;
        QLabel heading("Architecture Overview", &ui.window());
        heading.setProperty("role", "heading");
        // A style sheet that selects on a property is applied when the widget is polished. The
        // role is therefore set first, and the font is read only afterwards.
        heading.ensurePolished();
        EXPECT_LT(height[3], QFontMetricsF(heading.font()).ascent()) << "h3 under a card heading";
    }
}

// Tables take the theme's border colour: in the dark theme no bright grid over the card.
TEST(MarkdownView, TableBordersTakeTheThemeColour) {
    UiHarness ui(ui::ThemePreference::Dark);
    ui::MarkdownView view(ui.window().context(), "| A | B |\n|---|---|\n| 1 | 2 |\n");
    view.resize(400, 200);
    view.show();
    ui.settle();
    const QColor border = ui.window().palette().color(QPalette::Mid);
    // Lightness runs from 0 to 255. Without this check, a bright palette colour matched by an
    // equally bright table border would pass.
    ASSERT_LT(border.lightness(), 100);
    int tables = 0;
    // A QTextDocument keeps a top-level table as a child frame of its root frame, and the cast
    // skips frames of other kinds.
    for (QTextFrame* frame : view.document()->rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            ++tables;
            EXPECT_EQ(table->format().borderBrush().color(), border)
                << table->format().borderBrush().color().name().toStdString();
        }
    // Guards the loop above, which would pass without checking anything if no table had been
    // rendered.
    EXPECT_EQ(tables, 1);
}

TEST(MarkdownView, OpensOnlyWebAndMailLinks) {
    UiHarness ui;
    ui::MarkdownView view(ui.window().context(), "[a](https://example.com)");
    // The shell's opener would start a browser; count requests instead.
    QObject::disconnect(&view, &ui::MarkdownView::open_requested, nullptr, nullptr);
    QStringList opened;
    QObject::connect(&view, &ui::MarkdownView::open_requested,
                     [&](const QUrl& url) { opened << url.toString(); });
    // Emitting the signal directly takes the path of a click without needing mouse positions. Six
    // addresses must be refused, and the last two must come through unchanged.
    for (const char* url :
         {"javascript:alert(1)", "file:///etc/passwd", "data:text/html,x", "vbscript:x",
          "ftp://example.com/f", "", "https://example.com/ok", "mailto:ops@example.com"})
        emit view.anchorClicked(QUrl(url));
    // Comparing the whole list also catches a link that is opened twice or out of order.
    EXPECT_EQ(opened, (QStringList{"https://example.com/ok", "mailto:ops@example.com"}));
}

TEST(MarkdownView, FetchesNoRemoteImage) {
    UiHarness ui;
    ConnectionTrap trap;
    // The image address points at the trap's own port, so an attempt to fetch it shows up as a
    // connection.
    const QString address = QStringLiteral("http://127.0.0.1:%1/pixel.png").arg(trap.port());
    ui::MarkdownView view(ui.window().context(), "Look: ![tracker](" + address + ")\n");
    view.resize(400, 200);
    view.show();
    // grab() renders the widget, which makes the document lay itself out and ask for its images.
    // The events are then processed so that work queued by the painting can run before connections
    // are counted.
    view.grab();
    QApplication::processEvents();
    EXPECT_FALSE(view.loadResource(QTextDocument::ImageResource, QUrl(address)).isValid());
    EXPECT_EQ(trap.connections(), 0);
}

} // namespace
