// Shows one column's row action (a link-like text such as "Add to canvas") only on the row
// under the mouse, the current row and selected rows, so a long list reads as its names.
#pragma once

#include <QStyledItemDelegate>

namespace vantrel::ui {

class HoverActionDelegate : public QStyledItemDelegate {
public:
    HoverActionDelegate(int action_column, QObject* parent)
        : QStyledItemDelegate(parent), column_(action_column) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const auto shown =
            QStyle::State_MouseOver | QStyle::State_Selected | QStyle::State_HasFocus;
        if (index.column() == column_ && !(option->state & shown)) option->text.clear();
    }

private:
    int column_;
};

} // namespace vantrel::ui
