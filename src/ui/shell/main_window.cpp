/*
 * Builds the application's shell and swaps screens in it by address. navigate(), replace(), back()
 * and forward() first settle the history list and position_, then hand the address to
 * show_address(), which retires the old screen, asks the route table for a new one and places it.
 * Sidebar clicks, the window shortcuts, the mouse's side buttons and the context's callback feed
 * these methods. The toast host must exist before the context, and the context before the sidebar,
 * as each is passed to the next.
 */
#include "ui/shell/main_window.h"

#include "core/build_config.h"
#include "ui/shell/screens.h"
#include "ui/shell/sidebar.h"
#include "ui/shell/theme.h"
#include "ui/shell/toast_host.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedLayout>
#include <QTimer>

namespace vantrel::ui {

namespace {
constexpr int kMaxContentWidth = 1400;
}

MainWindow::MainWindow(store::Store& store, Worker& worker, host::Host& host, Theme& theme,
                       RouteTable routes, QWidget* parent)
    : QMainWindow(parent), routes_(std::move(routes)), theme_(theme) {
    setObjectName("main");
    setWindowTitle(build::kProductName);
    resize(1280, 800);
    setMinimumSize(900, 600);

    auto* central = new QWidget(this);
    central->setObjectName("screenArea");
    setCentralWidget(central);
    toasts_ = new ToastHost(central);
    context_ = std::make_unique<AppContext>(store, worker, host, *toasts_,
                                            [this](const QString& a) { navigate(a); });

    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    sidebar_ = new Sidebar(*context_, theme_, central);
    row->addWidget(sidebar_);
    connect(sidebar_, &Sidebar::navigate, this, &MainWindow::navigate);

    auto* main = new QWidget(central);
    stack_ = new QStackedLayout(main);
    scroll_ = new QScrollArea(main);
    scroll_->setObjectName("mainScroll");
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    content_ = new QWidget;
    content_->setObjectName("mainContent");
    auto* centre = new QHBoxLayout(content_);
    centre->setContentsMargins(36, 32, 36, 40);
    // The screen is later inserted at index 1, between these two stretches. In a 1600 px viewport
    // the margins leave 1528 px, the screen takes 1400 and the stretches share 128.
    centre->addStretch(0);
    centre->addStretch(0);
    scroll_->setWidget(content_);
    stack_->addWidget(scroll_);
    row->addWidget(main, 1);
    // Created first, the toast host sits below its later siblings until it is raised.
    toasts_->raise();

    theme_.track_window(this);

    auto* back_key = new QShortcut(QKeySequence::Back, this);
    connect(back_key, &QShortcut::activated, this, [this] { back(); });
    auto* forward_key = new QShortcut(QKeySequence::Forward, this);
    connect(forward_key, &QShortcut::activated, this, [this] { forward(); });
}

MainWindow::~MainWindow() {
    // Screens go first: their pending results are dropped by the worker's guard.
    delete screen_;
}

QString MainWindow::address() const {
    return position_ >= 0 ? history_[position_] : QString();
}

void MainWindow::navigate(const QString& address) {
    QString a = RouteTable::normalise(address);
    if (a == "/") a = "/dashboard"; // the redirect replaces, so "/" never enters history
    if (position_ >= 0 && history_[position_] == a) return;
    // Opening an address after going back drops the forward entries: with A, B, C at position 0,
    // opening D leaves A, D. Before the first address position_ is -1 and the kept part is empty.
    history_ = history_.mid(0, position_ + 1);
    history_ << a;
    position_ = history_.size() - 1;
    show_address(a);
}

// Entries before and after the current one stay. Unlike in navigate(), the current address is not
// skipped, so replacing it with itself builds the screen afresh.
void MainWindow::replace(const QString& address) {
    QString a = RouteTable::normalise(address);
    if (a == "/") a = "/dashboard";
    if (position_ < 0) {
        history_ << a;
        position_ = 0;
    } else {
        history_[position_] = a;
    }
    show_address(a);
}

bool MainWindow::back() {
    if (position_ <= 0) return false;
    --position_;
    show_address(history_[position_]);
    return true;
}

bool MainWindow::forward() {
    if (position_ + 1 >= history_.size()) return false;
    ++position_;
    show_address(history_[position_]);
    return true;
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::BackButton)
        back();
    else if (event->button() == Qt::ForwardButton)
        forward();
    else
        QMainWindow::mousePressEvent(event);
}

// Callers set position_ first, so address() already gives the new value when address_changed is
// emitted.
void MainWindow::show_address(const QString& address) {
    // The old screen may be the one whose slot called navigate(): delete it later.
    if (screen_) {
        screen_->hide();
        // Each layout reparents the screen it takes, so the parent tells which one holds it.
        if (screen_->parentWidget() == content_)
            content_->layout()->removeWidget(screen_);
        else
            stack_->removeWidget(screen_);
        screen_->deleteLater();
        screen_ = nullptr;
    }
    pattern_.clear();
    QWidget* screen = nullptr;
    if (auto found = routes_.match(address)) {
        const auto& [entry, match] = *found;
        pattern_ = entry->pattern;
        // A missing factory and one that returns null both lead to the placeholder, if the entry
        // has a title.
        screen = entry->factory ? entry->factory(*context_, match) : nullptr;
        if (!screen && !entry->title.isEmpty()) screen = make_placeholder_screen(entry->title);
    }
    if (!screen) screen = new QWidget; // no route: the shell with an empty main area
    screen_ = screen;
    // The page scroll belongs to the screen that was shown: a new one opens at its top, and
    // one that fills the area leaves none of it behind.
    scroll_->verticalScrollBar()->setValue(0);
    scroll_->horizontalScrollBar()->setValue(0);
    // The property is read once, after the factory returns, so a screen has to set it while being
    // built.
    if (screen->property("fillsViewport").toBool()) {
        stack_->addWidget(screen);
        stack_->setCurrentWidget(screen);
    } else {
        screen->setMaximumWidth(kMaxContentWidth);
        // Centred, at most kMaxContentWidth wide: the stretches take what the screen can't.
        static_cast<QHBoxLayout*>(content_->layout())->insertWidget(1, screen, 1, Qt::AlignTop);
        stack_->setCurrentWidget(scroll_);
    }
    screen->show();
    sidebar_->set_address(address);
    toasts_->raise();
    emit address_changed(address);
}

} // namespace vantrel::ui
