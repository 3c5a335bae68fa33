// Shares a table's width among its columns whenever the table changes size: each column
// between a least and a preferred width, spare room to the columns that can use it, and
// the least needed columns hidden when even the least widths do not fit.
#pragma once

#include <QObject>

#include <vector>

class QTableView;

namespace vantrel::ui {

struct ColumnShare {
    int least = 60; // raised to what the header text needs
    int preferred = 120;
    int spare = 0;      // share of room beyond the preferred widths
    int hide_order = 0; // 0: always shown; higher gives way first
};

class ColumnFit : public QObject {
    Q_OBJECT
public:
    // Watches `view`, which owns the fitter; one share per column of its model.
    ColumnFit(QTableView* view, std::vector<ColumnShare> shares);

    void fit();
    // The widths for `available` pixels (0 for a hidden column), for `least` as given.
    static std::vector<int> widths_for(const std::vector<ColumnShare>& shares, int available);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableView* view_;
    QObject* viewport_;
    std::vector<ColumnShare> shares_;
};

} // namespace vantrel::ui
