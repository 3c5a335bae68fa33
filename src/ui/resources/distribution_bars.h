// The "Resource Distribution" card's bars: one per type, most frequent first, the length
// relative to the largest count (never below 8 %), the count written on the bar.
#pragma once

#include "core/ingest/resource_overview.h"

#include <QWidget>

namespace vantrel::ui {

class DistributionBars : public QWidget {
public:
    explicit DistributionBars(QWidget* parent = nullptr);
    void set_bars(std::vector<ingest::TypeBar> bars);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::vector<ingest::TypeBar> bars_;
};

} // namespace vantrel::ui
