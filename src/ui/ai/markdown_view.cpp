#include "ui/ai/markdown_view.h"

#include "ui/shell/app_context.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

#include <cmath>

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
    setMarkdown(markdown);
    connect(this, &QTextBrowser::anchorClicked, this,
            [&context](const QUrl& url) { context.open_external_link(url.toString()); });
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { updateGeometry(); });
}

QVariant MarkdownView::loadResource(int, const QUrl&) {
    return {}; // model answers never make the program fetch or read anything
}

int MarkdownView::heightForWidth(int width) const {
    QTextDocument* doc = document()->clone();
    doc->setTextWidth(width);
    const int h = static_cast<int>(std::ceil(doc->size().height()));
    delete doc;
    return h + 2;
}

QSize MarkdownView::sizeHint() const {
    const int w = width() > 0 ? width() : 600;
    return {w, heightForWidth(w)};
}

void MarkdownView::resizeEvent(QResizeEvent* event) {
    QTextBrowser::resizeEvent(event);
    const int h = heightForWidth(width());
    if (h != height()) setMinimumHeight(h);
}

} // namespace vantrel::ui
