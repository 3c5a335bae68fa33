#include "ui/widgets/column_fit.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <numeric>

namespace vantrel::ui {

ColumnFit::ColumnFit(QTableView* view, std::vector<ColumnShare> shares)
    : QObject(view), view_(view), viewport_(view->viewport()), shares_(std::move(shares)) {
    auto* header = view_->horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    viewport_->installEventFilter(this);
    // The header's text must never be cut ("source Gro"): each column is at least as wide
    // as its title in the header's own font, with the section's padding.
    const QFontMetrics fm(header->font());
    if (view_->model())
        for (std::size_t i = 0; i < shares_.size(); ++i) {
            const QString title =
                view_->model()->headerData(static_cast<int>(i), Qt::Horizontal).toString();
            const int needed = fm.horizontalAdvance(title) * 11 / 10 + 28;
            shares_[i].least = std::max(shares_[i].least, needed);
            shares_[i].preferred = std::max(shares_[i].preferred, shares_[i].least);
        }
}

std::vector<int> ColumnFit::widths_for(const std::vector<ColumnShare>& shares, int available) {
    std::vector<bool> shown(shares.size(), true);
    auto sum = [&](int ColumnShare::*member) {
        int total = 0;
        for (std::size_t i = 0; i < shares.size(); ++i)
            if (shown[i]) total += shares[i].*member;
        return total;
    };
    // Hide columns, highest order first, until the rest fit at their least widths.
    while (sum(&ColumnShare::least) > available) {
        std::size_t drop = shares.size();
        for (std::size_t i = 0; i < shares.size(); ++i)
            if (shown[i] && shares[i].hide_order > 0 &&
                (drop == shares.size() || shares[i].hide_order > shares[drop].hide_order))
                drop = i;
        if (drop == shares.size()) break;
        shown[drop] = false;
    }
    std::vector<int> out(shares.size(), 0);
    const int least = sum(&ColumnShare::least), preferred = sum(&ColumnShare::preferred);
    const int spare_weight = sum(&ColumnShare::spare);
    for (std::size_t i = 0; i < shares.size(); ++i) {
        if (!shown[i]) continue;
        const ColumnShare& s = shares[i];
        if (available >= preferred)
            out[i] = s.preferred +
                     (spare_weight > 0 ? (available - preferred) * s.spare / spare_weight : 0);
        else if (preferred > least)
            // Between least and preferred, each column gives up the same part of its slack.
            out[i] = s.least +
                     (s.preferred - s.least) * std::max(0, available - least) / (preferred - least);
        else
            out[i] = s.least;
    }
    return out;
}

void ColumnFit::fit() {
    const auto widths = widths_for(shares_, view_->viewport()->width());
    auto* header = view_->horizontalHeader();
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const int column = static_cast<int>(i);
        header->setSectionHidden(column, widths[i] == 0);
        if (widths[i] > 0) header->resizeSection(column, widths[i]);
    }
}

bool ColumnFit::eventFilter(QObject* watched, QEvent* event) {
    // Compared by address only: the view may already be going when its viewport's last
    // events arrive.
    if (watched == viewport_ && event->type() == QEvent::Resize) fit();
    return QObject::eventFilter(watched, event);
}

} // namespace vantrel::ui
