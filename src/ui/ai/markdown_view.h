// Markdown from a model, shown read-only at its full height in the theme's colours. Links
// open only for http, https and mailto addresses, and no image or other resource is ever
// loaded.
#pragma once

#include <QTextBrowser>

namespace vantrel::ui {

class AppContext;

class MarkdownView : public QTextBrowser {
    Q_OBJECT
public:
    MarkdownView(AppContext& context, const QString& markdown, QWidget* parent = nullptr);

    void set_markdown(const QString& markdown);

    QVariant loadResource(int type, const QUrl& name) override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    // A link the user may open (http, https, mailto) was clicked.
    void open_requested(const QUrl& url);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void apply_theme();
    void size_headings();
    void colour_tables(const QColor& border);
    QString markdown_;
    bool rerender_pending_ = false;
};

} // namespace vantrel::ui
