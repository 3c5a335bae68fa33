// The one application window: sidebar, the current screen (chosen by address through the
// route table) with its history, and the toast host over both.
#pragma once

#include "ui/shell/app_context.h"
#include "ui/shell/route_table.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QScrollArea;
class QStackedLayout;

namespace vantrel::ui {

class Sidebar;
class Theme;
class ToastHost;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(store::Store& store, Worker& worker, host::Host& host, Theme& theme,
               RouteTable routes, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Opens an address as a new history entry; "/" becomes "/dashboard" in place.
    void navigate(const QString& address);
    // Opens an address in place of the current history entry.
    void replace(const QString& address);
    bool back();
    bool forward();

    QString address() const;
    QWidget* screen() const { return screen_; }
    const QString& route_pattern() const { return pattern_; } // empty: no route matched
    Sidebar& sidebar() { return *sidebar_; }
    ToastHost& toasts() { return *toasts_; }
    AppContext& context() { return *context_; }

signals:
    void address_changed(const QString& address);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void show_address(const QString& address);

    RouteTable routes_;
    Theme& theme_;
    ToastHost* toasts_;
    std::unique_ptr<AppContext> context_;
    Sidebar* sidebar_;
    QScrollArea* scroll_;
    QWidget* content_;
    QStackedLayout* stack_;
    QPointer<QWidget> screen_;
    QString pattern_;
    QStringList history_;
    int position_ = -1;
};

} // namespace vantrel::ui
