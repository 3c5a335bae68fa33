#include "ui/ai/markdown_view.h"

#include "ui/ai/markdown_html.h"
#include "ui/shell/app_context.h"
#include "ui/shell/external_link.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextTable>

#include <cmath>
#include <utility>
#include <vector>

namespace vantrel::ui {

MarkdownView::MarkdownView(AppContext& context, const QString& markdown, QWidget* parent)
    : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    viewport()->setAutoFillBackground(false);
    setStyleSheet("QTextBrowser { background: transparent; border: none; padding: 0; }");
    document()->setDocumentMargin(0);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (is_openable_link(url)) emit open_requested(url);
    });
    // The context is captured by reference and must outlive the view.
    connect(this, &MarkdownView::open_requested, this,
            [&context](const QUrl& url) { context.open_external_link(url.toString()); });
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { updateGeometry(); });
    set_markdown(markdown);
}

void MarkdownView::set_markdown(const QString& markdown) {
    markdown_ = markdown;
    apply_theme();
}

void MarkdownView::apply_theme() {
    // Rich text takes no palette roles, so the theme's colours are written in; a theme
    // change arrives as a palette change and renders again. The application's palette is
    // the theme's: this view's own keeps the roles its style sheet polish fixed, so after a
    // switch of theme its border colour would still be the old theme's.
    const QPalette p = QApplication::palette();
    document()->setDefaultStyleSheet(
        QStringLiteral("table { border-color: %1; border-style: solid; }"
                       "th { font-weight: 600; }"
                       "code { font-family: monospace; }"
                       "pre { font-family: monospace; }"
                       "a { color: %2; }")
            .arg(p.color(QPalette::Mid).name(), p.color(QPalette::Link).name()));
    setHtml(markdown_to_html(markdown_.toStdString()));
    size_headings();
    colour_tables(p.color(QPalette::Mid));
}

void MarkdownView::colour_tables(const QColor& border) {
    // Set on the tables themselves, so the colour never depends on how the text engine
    // weighs the table's border attribute against the style sheet.
    std::vector<QTextFrame*> frames{document()->rootFrame()};
    while (!frames.empty()) {
        QTextFrame* frame = frames.back();
        frames.pop_back();
        for (QTextFrame* child : frame->childFrames())
            frames.push_back(child);
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            QTextTableFormat format = table->format();
            format.setBorderBrush(border);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            table->setFormat(format);
        }
    }
}

void MarkdownView::size_headings() {
    // The text engine's own heading sizes put "###" above a card's 16-pixel heading, and the
    // document's style sheet cannot lower them; so each heading is sized here, down with its
    // level, "##" at the card heading's size and every deeper level smaller still.
    static constexpr int kPixels[] = {20, 16, 15, 14, 13, 12};
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        const int level = b.blockFormat().headingLevel();
        if (level < 1 || level > 6) continue;
        // Per fragment, so inline code or emphasis in a heading keeps its look; the ranges
        // are taken first, as setting a format may merge fragments.
        std::vector<std::pair<int, QTextCharFormat>> parts;
        for (auto it = b.begin(); !it.atEnd(); ++it)
            parts.emplace_back(it.fragment().position(), it.fragment().charFormat());
        for (std::size_t i = 0; i < parts.size(); ++i) {
            QTextCharFormat format = parts[i].second;
            format.clearProperty(QTextFormat::FontSizeAdjustment);
            format.clearProperty(QTextFormat::FontPointSize);
            format.setProperty(QTextFormat::FontPixelSize, kPixels[level - 1]);
            format.setFontWeight(level == 1 ? QFont::Bold : QFont::DemiBold);
            const int end =
                i + 1 < parts.size() ? parts[i + 1].first : b.position() + b.length() - 1;
            QTextCursor cursor(document());
            cursor.setPosition(parts[i].first);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
}

QVariant MarkdownView::loadResource(int, const QUrl&) {
    return {}; // model answers never make the program fetch or read anything
}

int MarkdownView::heightForWidth(int width) const {
    // Measures a copy, because setting a trial width on the live document would lay out the
    // visible text again.
    QTextDocument* doc = document()->clone();
    doc->setTextWidth(width);
    const int h = static_cast<int>(std::ceil(doc->size().height()));
    delete doc;
    // Rounded up with two pixels to spare: a height of 100.2 gives 103.
    return h + 2;
}

QSize MarkdownView::sizeHint() const {
    // A view with no width yet is measured at 600 pixels.
    const int w = width() > 0 ? width() : 600;
    return {w, heightForWidth(w)};
}

void MarkdownView::resizeEvent(QResizeEvent* event) {
    QTextBrowser::resizeEvent(event);
    const int h = heightForWidth(width());
    if (h != height()) setMinimumHeight(h);
}

bool MarkdownView::event(QEvent* event) {
    const bool handled = QTextBrowser::event(event);
    // A new theme sets the application's style sheet (a style change, the old palette still
    // in place) and then its palette, which does not reach a widget whose own style sheet
    // fixed its roles: so render again once the switch is over, whichever arrives.
    const auto type = event->type();
    if ((type == QEvent::PaletteChange || type == QEvent::ApplicationPaletteChange ||
         type == QEvent::StyleChange) &&
        !rerender_pending_) {
        rerender_pending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                rerender_pending_ = false;
                apply_theme();
            },
            Qt::QueuedConnection);
    }
    return handled;
}

} // namespace vantrel::ui
