// The snapshot's rules on the Move Rules page: one painted row each (type, source badge,
// the two support badges, the documentation link), so filtering hundreds of them per
// keystroke only resets a list instead of building or hiding widgets.
#pragma once

#include "core/migration/catalogue.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

namespace vantrel::ui {

class MatrixRuleModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void set_rules(std::vector<const migration::MoveRule*> rules);
    const migration::MoveRule* rule_at(int row) const;
    const std::vector<const migration::MoveRule*>& rules() const { return rules_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<const migration::MoveRule*> rules_;
};

class MatrixRuleDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 40;

    // `open` gets the rule whose "Microsoft Learn" link was clicked.
    MatrixRuleDelegate(std::function<void(const migration::MoveRule&)> open, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // Where the link sits in a row of this rectangle.
    static QRect link_rect(const QStyleOptionViewItem& option);

private:
    std::function<void(const migration::MoveRule&)> open_;
};

// A list as tall as its rows, scrolled with the page around it.
class MatrixRuleList : public QListView {
    Q_OBJECT
public:
    explicit MatrixRuleList(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    void fit(); // after the model changed
};

} // namespace vantrel::ui
