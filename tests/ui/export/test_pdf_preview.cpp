// The PDF preview window: no taller than the screen, with its page line and zoom buttons.
#include "ui/export/pdf_preview.h"
#include "ui/ui_harness.h"

#include <QBuffer>
#include <QDialog>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPdfWriter>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

// Draws a two-page PDF in memory and takes one preview dialog through its size limits, page
// stepping, zoom, fit modes and save callback, then opens a second dialog without a save action.
// The bytes go to make_pdf_preview, and from then on the test presses buttons by their text and
// reads labels or the QPdfView back. The steps build on each other, since a page or zoom check
// starts from the state the previous click left.
QByteArray two_pages() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&writer);
    p.drawText(100, 100, "one");
    writer.newPage();
    p.drawText(100, 100, "two");
    // Ending the painter writes the closing part of the PDF, so it has to happen before the bytes
    // are returned.
    p.end();
    return bytes;
}

TEST(PdfPreview, FitsTheScreenAndOffersPageZoomAndSave) {
    UiHarness ui;
    int saved = 0;
    // Declared after the harness, so it is destroyed first. If the parent window went first, it
    // would delete the dialog as its child and this pointer would delete it again.
    std::unique_ptr<QDialog> dialog(
        ui::make_pdf_preview(&ui.window(), "Report", two_pages(), [&saved] { ++saved; }));
    dialog->show();
    ui.settle();
    const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size();
    EXPECT_LE(dialog->height(), room.height());
    EXPECT_LE(dialog->width(), room.width());
    EXPECT_TRUE(wait_until([&] { return label_texts(dialog.get()).contains("Page 1 of 2"); }));
    auto* view = dialog->findChild<QPdfView*>();
    ASSERT_TRUE(view);
    // Previous and next move a page at a time and stop at either end.
    EXPECT_FALSE(ui.click("\u2039", dialog.get()));
    ASSERT_TRUE(ui.click("\u203a", dialog.get()));
    EXPECT_TRUE(wait_until([&] { return label_texts(dialog.get()).contains("Page 2 of 2"); }));
    // The navigator counts from zero, so the second page is 1 while the label says 2.
    EXPECT_EQ(view->pageNavigator()->currentPage(), 1);
    EXPECT_FALSE(ui.click("\u203a", dialog.get()));
    ASSERT_TRUE(ui.click("\u2039", dialog.get()));
    EXPECT_TRUE(wait_until([&] { return label_texts(dialog.get()).contains("Page 1 of 2"); }));
    ASSERT_TRUE(ui.click("+", dialog.get()));
    EXPECT_EQ(view->zoomMode(), QPdfView::ZoomMode::Custom);
    const double zoomed = view->zoomFactor();
    EXPECT_GT(zoomed, 1.0);
    // This is the minus sign U+2212, not the hyphen on the keyboard; the lookup goes by the exact
    // button text.
    ASSERT_TRUE(ui.click("\u2212", dialog.get()));
    EXPECT_LT(view->zoomFactor(), zoomed);
    ASSERT_TRUE(ui.click("Fit width", dialog.get()));
    EXPECT_EQ(view->zoomMode(), QPdfView::ZoomMode::FitToWidth);
    ASSERT_TRUE(ui.click("Fit page", dialog.get()));
    EXPECT_EQ(view->zoomMode(), QPdfView::ZoomMode::FitInView);
    ASSERT_TRUE(ui.click("Save", dialog.get()));
    EXPECT_EQ(saved, 1);

    // Without a save action there is nothing to click.
    std::unique_ptr<QDialog> bare(ui::make_pdf_preview(&ui.window(), "Report", two_pages()));
    bare->show();
    ui.settle();
    EXPECT_EQ(find_by_text<QPushButton>(bare.get(), "Save"), nullptr);
}

} // namespace
