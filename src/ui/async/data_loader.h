// A screen's data read: runs off the UI thread when asked, and only the latest run may
// update the screen. A result that arrives after a newer run started, or after the
// loader (a child of its screen) is gone, is dropped.
#pragma once

#include "ui/async/worker.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace vantrel::ui {

class LoaderBase : public QObject {
    Q_OBJECT
public:
    bool loading() const { return loading_; }
    bool failed() const { return !error_.isEmpty(); }
    const QString& error() const { return error_; } // the failure's message text
    ErrorCode error_code() const { return error_code_; }
    std::uint64_t sequence() const { return sequence_; }

public slots:
    // Starts a new run; any older run still in flight can no longer update the screen.
    void reload();

signals:
    // Loading started, data arrived or the read failed.
    void changed();

protected:
    LoaderBase(Worker& worker, QObject* parent) : QObject(parent), worker_(worker) {}
    virtual void start(std::uint64_t sequence) = 0;
    bool is_current(std::uint64_t sequence) const { return sequence == sequence_; }
    void finish(const QString& error, ErrorCode code = ErrorCode::General);

    Worker& worker_;

private:
    std::uint64_t sequence_ = 0;
    bool loading_ = false;
    QString error_;
    ErrorCode error_code_ = ErrorCode::General;
};

template <class T> class DataLoader : public LoaderBase {
public:
    using Read = std::function<T(store::Store&)>;

    // `read` runs on a worker thread: capture values (ids, filters), never widgets.
    DataLoader(Worker& worker, Read read, QObject* parent)
        : LoaderBase(worker, parent), read_(std::move(read)) {}

    // A dependency changed: replace the read and run it.
    void set_read(Read read) {
        read_ = std::move(read);
        reload();
    }

    // The last successful result; kept while a newer run loads or after it fails.
    const std::optional<T>& data() const { return data_; }

protected:
    void start(std::uint64_t sequence) override {
        worker_.run<T>(this, read_, [this, sequence](Outcome<T> outcome) {
            if (!is_current(sequence)) return;
            if (outcome.ok()) data_ = std::move(outcome.value);
            if (outcome.ok())
                finish(QString());
            else
                finish(outcome.error, outcome.code);
        });
    }

private:
    Read read_;
    std::optional<T> data_;
};

} // namespace vantrel::ui
