// A stack of a screen's states (loading, error, empty, content) that is only as tall as
// the state it shows, so a short state is not stretched to the tallest one.
#pragma once

#include <QStackedWidget>

namespace vantrel::ui {

class StateStack : public QStackedWidget {
    Q_OBJECT
public:
    explicit StateStack(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
};

} // namespace vantrel::ui
