// A frame that acts on a left click anywhere outside its own buttons: project cards and rows.
#pragma once

#include <QFrame>
#include <QMouseEvent>

#include <functional>

namespace vantrel::ui {

class ClickableFrame : public QFrame {
public:
    ClickableFrame(std::function<void()> on_click, QWidget* parent)
        : QFrame(parent), on_click_(std::move(on_click)) {
        setAttribute(Qt::WA_StyledBackground);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) on_click_();
    }

private:
    std::function<void()> on_click_;
};

} // namespace vantrel::ui
