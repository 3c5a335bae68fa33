/*
 * Numbers each run and emits changed() at its start and end, so screens redraw from one signal.
 */
#include "ui/async/data_loader.h"

namespace vantrel::ui {

void LoaderBase::reload() {
    ++sequence_;
    loading_ = true;
    emit changed();
    start(sequence_);
}

void LoaderBase::finish(const QString& error, ErrorCode code) {
    loading_ = false;
    error_ = error;
    error_code_ = code;
    emit changed();
}

} // namespace vantrel::ui
