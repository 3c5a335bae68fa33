// Short notices at the bottom right of the window: success, error, warning, info,
// loading and plain, with an optional description, action and cancel button. A toast
// given the id of a visible one replaces it (a loading toast turning into its result).
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QVBoxLayout;

namespace vantrel::ui {

enum class ToastKind { Success, Error, Warning, Info, Loading, Plain };

struct ToastOptions {
    static constexpr int kKindDefault = -2; // 4 s; loading toasts stay
    static constexpr int kUnlimited = -1;   // stays until dismissed or replaced

    QString id;
    QString description;
    QString action_label;
    std::function<void()> on_action;
    QString cancel_label;
    std::function<void()> on_cancel;
    int duration_ms = kKindDefault;
};

class ToastView;

class ToastHost : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultDurationMs = 4000;
    static constexpr int kMaxVisible = 5;

    // Without a parent the host is a plain widget (tests); with one it floats over the
    // parent's bottom right corner and follows its size.
    explicit ToastHost(QWidget* parent = nullptr);

    // Shows or replaces a toast; returns its id.
    QString show(ToastKind kind, const QString& title, ToastOptions options = {});
    QString success(const QString& title, ToastOptions o = {}) {
        return show(ToastKind::Success, title, std::move(o));
    }
    QString error(const QString& title, ToastOptions o = {}) {
        return show(ToastKind::Error, title, std::move(o));
    }
    QString warning(const QString& title, ToastOptions o = {}) {
        return show(ToastKind::Warning, title, std::move(o));
    }
    QString info(const QString& title, ToastOptions o = {}) {
        return show(ToastKind::Info, title, std::move(o));
    }
    QString loading(const QString& title, ToastOptions o = {}) {
        return show(ToastKind::Loading, title, std::move(o));
    }
    QString message(const QString& title, ToastOptions o = {}) {
        return show(ToastKind::Plain, title, std::move(o));
    }

    void dismiss(const QString& id);
    void dismiss_all();

    struct Shown {
        QString id;
        ToastKind kind;
        QString title, description, action_label, cancel_label;
    };
    // Visible toasts, oldest first.
    std::vector<Shown> shown() const;

    // Presses a toast's action or cancel button as a user would (tests, keyboard).
    bool trigger_action(const QString& id);
    bool trigger_cancel(const QString& id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    ToastView* find(const QString& id) const;
    void remove(ToastView* view);

    QVBoxLayout* layout_;
    std::vector<QPointer<ToastView>> views_;
    quint64 next_id_ = 1;
};

} // namespace vantrel::ui
