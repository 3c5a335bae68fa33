// Markdown from a model, shown read-only at its full height: links open only through the
// shell's external-link rule, and no image or other resource is ever loaded.
#pragma once

#include <QTextBrowser>

namespace vantrel::ui {

class AppContext;

class MarkdownView : public QTextBrowser {
    Q_OBJECT
public:
    MarkdownView(AppContext& context, const QString& markdown, QWidget* parent = nullptr);

    QVariant loadResource(int type, const QUrl& name) override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace vantrel::ui
