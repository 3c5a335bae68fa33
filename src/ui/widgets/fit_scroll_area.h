// A scroll area as tall as its content up to its maximum height, scrolling only beyond it:
// a card of three findings shows all three, a card of forty scrolls.
#pragma once

#include <QScrollArea>

namespace vantrel::ui {

class FitScrollArea : public QScrollArea {
public:
    explicit FitScrollArea(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int fitted_height() const;
};

} // namespace vantrel::ui
