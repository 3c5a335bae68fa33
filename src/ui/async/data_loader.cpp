/*
 * Numbers each run and signals its start and end, so older results can be recognised.
 */
#include "ui/async/data_loader.h"

namespace vantrel::ui {

void LoaderBase::reload() {
    ++sequence_;
    loading_ = true;
    emit changed();
    start(sequence_);
}

void LoaderBase::finish(const QString& error) {
    loading_ = false;
    error_ = error;
    emit changed();
}

} // namespace vantrel::ui
