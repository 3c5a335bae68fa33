/*
 * Shows the notices as a column of ToastView widgets in the host's layout and keeps the column in
 * the parent's bottom right corner. show() finds a view by id or builds and wires a new one, then
 * fills it through apply(). Timeouts, the buttons and the dismiss calls end in remove(), which
 * takes the view off views_ at once and deletes it later. New views go to the back of both views_
 * and the layout, so the front is the oldest. Changes to the column end in place(), because its
 * size decides its position.
 */
#include "ui/shell/toast_host.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vantrel::ui {

namespace {

QColor kind_colour(ToastKind kind) {
    switch (kind) {
    case ToastKind::Success:
        return QColor("#16a34a");
    case ToastKind::Error:
        return QColor("#dc2626");
    case ToastKind::Warning:
        return QColor("#d97706");
    case ToastKind::Info:
        return QColor("#2a5bd6");
    case ToastKind::Loading:
        return QColor("#64748b");
    case ToastKind::Plain:
        return QColor("#64748b");
    }
    // Reached only by a value outside the enumerators. With no default label above, a compiler can
    // warn when a new kind is left out.
    return QColor("#64748b");
}

// A small painted glyph per kind, sharp at any scale factor.
class ToastIcon : public QWidget {
public:
    explicit ToastIcon(QWidget* parent) : QWidget(parent) {
        setFixedSize(18, 18);
        connect(&spin_, &QTimer::timeout, this, [this] {
            // 30 degrees every 80 ms makes a full turn in 12 ticks, just under a second. The
            // modulo keeps the angle between 0 and 330.
            angle_ = (angle_ + 30) % 360;
            update();
        });
    }
    void set_kind(ToastKind kind) {
        kind_ = kind;
        // A hidden widget takes no room in the row, so a plain toast's text moves to the left
        // edge.
        setVisible(kind != ToastKind::Plain);
        if (kind == ToastKind::Loading)
            spin_.start(80);
        else
            spin_.stop();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = kind_colour(kind_);
        // The inset leaves a 15 by 15 square centred on (9, 9), so the ring's 2.2 wide pen, 1.1 to
        // each side, is not cut off at the widget's edge.
        const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        if (kind_ == ToastKind::Loading) {
            p.setPen(QPen(QColor("#e2e8f0"), 2.2));
            p.drawEllipse(r);
            p.setPen(QPen(c, 2.2, Qt::SolidLine, Qt::RoundCap));
            // drawArc() counts in sixteenths of a degree, anticlockwise, hence the factor 16. The
            // minus sign makes the 100 degree arc turn clockwise as angle_ grows.
            p.drawArc(r, -angle_ * 16, 100 * 16);
            return;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        if (kind_ == ToastKind::Warning) {
            QPainterPath tri;
            tri.moveTo(r.center().x(), r.top());
            tri.lineTo(r.right(), r.bottom());
            tri.lineTo(r.left(), r.bottom());
            tri.closeSubpath();
            p.drawPath(tri);
        } else {
            p.drawEllipse(r);
        }
        p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The marks are offsets from the centre: with m at (9, 9) the success tick runs through
        // (5.4, 9.2), (8, 11.8) and (12.8, 6.6). The round cap turns each drawPoint() into a dot
        // as wide as the pen.
        const QPointF m = r.center();
        switch (kind_) {
        case ToastKind::Success:
            p.drawPolyline(
                QPolygonF({m + QPointF(-3.6, 0.2), m + QPointF(-1, 2.8), m + QPointF(3.8, -2.4)}));
            break;
        case ToastKind::Error:
            p.drawLine(m + QPointF(-2.6, -2.6), m + QPointF(2.6, 2.6));
            p.drawLine(m + QPointF(2.6, -2.6), m + QPointF(-2.6, 2.6));
            break;
        case ToastKind::Warning:
            p.drawLine(m + QPointF(0, -1.5), m + QPointF(0, 2.2));
            p.drawPoint(m + QPointF(0, 5));
            break;
        case ToastKind::Info:
            p.drawLine(m + QPointF(0, -0.5), m + QPointF(0, 3.6));
            p.drawPoint(m + QPointF(0, -3.4));
            break;
        default:
            break;
        }
    }

private:
    ToastKind kind_ = ToastKind::Plain;
    QTimer spin_;
    int angle_ = 0;
};

} // namespace

// One toast. Its widgets are built once and apply() rewrites their contents, so a replacement
// keeps its place in the column. The buttons, callbacks and timer are public because ToastHost
// connects them; the view never removes itself.
class ToastView : public QFrame {
public:
    ToastView(QString id, QWidget* parent) : QFrame(parent), id_(std::move(id)) {
        setObjectName("toast");
        // Its look comes from the theme's style sheet, so a dark window gets dark toasts.
        setFixedWidth(356);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 10, 12);
        row->setSpacing(10);
        icon_ = new ToastIcon(this);
        row->addWidget(icon_, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        title_ = new QLabel(this);
        title_->setWordWrap(true);
        title_->setStyleSheet("font-weight: 600; font-size: 13px;");
        description_ = new QLabel(this);
        description_->setObjectName("toastDescription");
        description_->setWordWrap(true);
        description_->setStyleSheet("font-size: 12px;");
        texts->addWidget(title_);
        texts->addWidget(description_);
        row->addLayout(texts, 1);
        cancel_ = new QPushButton(this);
        cancel_->setObjectName("toastCancel");
        action_ = new QPushButton(this);
        action_->setObjectName("toastAction");
        for (auto* b : {cancel_, action_}) {
            b->setCursor(Qt::PointingHandCursor);
            row->addWidget(b, 0, Qt::AlignVCenter);
        }
        close_ = new QPushButton(QStringLiteral("\u00d7"), this);
        close_->setObjectName("toastClose");
        close_->setFixedSize(18, 18);
        close_->setToolTip("Close");
        row->addWidget(close_, 0, Qt::AlignTop);
        timer_.setSingleShot(true);
    }

    const QString& id() const { return id_; }
    ToastKind kind() const { return kind_; }
    QString title() const { return title_->text(); }
    // isHidden() reports the label's own state, so the answer also holds while the window is off
    // screen, when isVisible() would be false.
    QString description() const {
        return description_->isHidden() ? QString() : description_->text();
    }
    QString action_label() const { return action_->isHidden() ? QString() : action_->text(); }
    QString cancel_label() const { return cancel_->isHidden() ? QString() : cancel_->text(); }

    // Overwrites every part, callbacks included, so nothing of the replaced toast remains: without
    // an action label the old button disappears and its callback is dropped.
    void apply(ToastKind kind, const QString& title, const ToastOptions& o) {
        kind_ = kind;
        icon_->set_kind(kind);
        title_->setText(title);
        description_->setText(o.description);
        description_->setVisible(!o.description.isEmpty());
        action_->setText(o.action_label);
        action_->setVisible(!o.action_label.isEmpty());
        cancel_->setText(o.cancel_label);
        cancel_->setVisible(!o.cancel_label.isEmpty());
        on_action_ = o.on_action;
        on_cancel_ = o.on_cancel;
        int duration = o.duration_ms;
        if (duration == ToastOptions::kKindDefault)
            duration = kind == ToastKind::Loading ? ToastOptions::kUnlimited
                                                  : ToastHost::kDefaultDurationMs;
        // The old countdown must end first, or a 4 s toast replaced by an unlimited one would
        // still close on time. A negative duration starts no timer; 0 closes the toast on the next
        // pass of the event loop.
        timer_.stop();
        if (duration >= 0) timer_.start(duration);
        setAccessibleName(title);
    }

    std::function<void()> on_action_, on_cancel_;
    QPushButton *action_, *cancel_, *close_;
    QTimer timer_;

private:
    QString id_;
    ToastKind kind_ = ToastKind::Plain;
    ToastIcon* icon_;
    QLabel *title_, *description_;
};

ToastHost::ToastHost(QWidget* parent) : QWidget(parent) {
    setObjectName("toastHost");
    setAttribute(Qt::WA_TranslucentBackground);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(8);
    // Ties the host's size to the layout's size hint, so it grows and shrinks with its toasts.
    layout_->setSizeConstraint(QLayout::SetFixedSize);
    // The host gets no event of its own when the parent is resized, so it watches the parent's.
    if (parent) parent->installEventFilter(this);
    hide();
}

QString ToastHost::show(ToastKind kind, const QString& title, ToastOptions options) {
    // Generated ids run "toast-1", "toast-2" and so on; the caller needs the returned one to
    // replace or dismiss the toast.
    if (options.id.isEmpty()) options.id = QStringLiteral("toast-%1").arg(next_id_++);
    ToastView* view = find(options.id);
    if (!view) {
        view = new ToastView(options.id, this);
        layout_->addWidget(view);
        views_.push_back(view);
        connect(&view->timer_, &QTimer::timeout, this, [this, view] { remove(view); });
        connect(view->close_, &QPushButton::clicked, this, [this, view] { remove(view); });
        connect(view->action_, &QPushButton::clicked, this, [this, view] {
            // The callback is copied out and the toast removed before it runs, so a callback that
            // shows a toast with the same id gets a fresh view, not the one going away.
            auto fn = view->on_action_;
            remove(view);
            if (fn) fn();
        });
        connect(view->cancel_, &QPushButton::clicked, this, [this, view] {
            auto fn = view->on_cancel_;
            remove(view);
            if (fn) fn();
        });
        // Only a new view can exceed the limit: a sixth toast pushes out the oldest, even an
        // unlimited one, without running its callbacks.
        while (views_.size() > kMaxVisible)
            remove(views_.front());
    }
    view->apply(kind, title, options);
    // Qualified because ToastHost::show() hides the base class's show().
    QWidget::show();
    view->show(); // a child added to a shown widget would only appear on the next turn
    place();
    raise();
    return options.id;
}

void ToastHost::dismiss(const QString& id) {
    if (auto* view = find(id)) remove(view);
}

void ToastHost::dismiss_all() {
    // remove() shrinks views_ on each pass; a null entry at the front is erased too, so the loop
    // ends.
    while (!views_.empty())
        remove(views_.front());
}

std::vector<ToastHost::Shown> ToastHost::shown() const {
    std::vector<Shown> out;
    for (const auto& v : views_)
        if (v)
            out.push_back({v->id(), v->kind(), v->title(), v->description(), v->action_label(),
                           v->cancel_label()});
    return out;
}

// click() takes the same path as the mouse: the toast goes, then its callback runs. Returns false
// for an unknown id or a toast without an action.
bool ToastHost::trigger_action(const QString& id) {
    auto* view = find(id);
    if (!view || view->action_->isHidden()) return false;
    view->action_->click();
    return true;
}

bool ToastHost::trigger_cancel(const QString& id) {
    auto* view = find(id);
    if (!view || view->cancel_->isHidden()) return false;
    view->cancel_->click();
    return true;
}

ToastView* ToastHost::find(const QString& id) const {
    for (const auto& v : views_)
        if (v && v->id() == id) return v;
    return nullptr;
}

void ToastHost::remove(ToastView* view) {
    // Off the list first, so find() cannot return a view awaiting deletion and its id is free at
    // once. Entries whose widget is already gone are cleared along the way.
    std::erase_if(views_, [view](const QPointer<ToastView>& v) { return !v || v == view; });
    if (view) {
        view->timer_.stop();
        view->hide();
        layout_->removeWidget(view);
        // Deletion waits for the event loop because remove() often runs inside a signal from this
        // view's own button or timer.
        view->deleteLater();
    }
    if (views_.empty())
        hide();
    else
        place();
}

bool ToastHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

void ToastHost::place() {
    layout_->activate(); // the size must include toasts added or replaced just now
    adjustSize();
    if (auto* p = parentWidget()) {
        const int margin = 20;
        // In a 1000 by 700 parent, a 356 by 80 host goes to (624, 600). The bottom edge stays put,
        // so the column grows upwards.
        move(p->width() - width() - margin, p->height() - height() - margin);
    }
}

} // namespace vantrel::ui
