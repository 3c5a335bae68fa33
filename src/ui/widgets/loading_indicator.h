// A spinner with a label such as "Loading projects…".
#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;

namespace vantrel::ui {

// Needs no start or stop call: showing and hiding the widget drives the timer.
class Spinner : public QWidget {
public:
    explicit Spinner(QWidget* parent = nullptr, int size = 16);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    QTimer timer_;
    // In degrees, from 0 to 330 in steps of 30.
    int angle_ = 0;
};

class LoadingIndicator : public QWidget {
    Q_OBJECT
public:
    explicit LoadingIndicator(const QString& label, QWidget* parent = nullptr);
    QString label() const;

private:
    // Also the source of what label() returns, so the text is not stored twice.
    QLabel* label_;
};

} // namespace vantrel::ui
