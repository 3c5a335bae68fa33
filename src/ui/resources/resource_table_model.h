// The "All Resources" table: a model over the loaded resources that filters by keeping a
// list of row indexes, so 100,000 rows stay cheap; JSON columns are never parsed here.
#pragma once

#include "core/ingest/resource_overview.h"
#include "core/ingest/type_vocabulary.h"
#include "core/store/records.h"

#include <QAbstractTableModel>
#include <QFontMetrics>
#include <QStyledItemDelegate>

#include <memory>
#include <vector>

namespace vantrel::ui {

using ResourceList = std::shared_ptr<const std::vector<store::Resource>>;

class ResourceTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColourRole = Qt::UserRole + 1; // the type badge's colour
    static constexpr int kIndexRole = Qt::UserRole + 2;  // index into the full list

    explicit ResourceTableModel(QObject* parent = nullptr);

    void set_resources(ResourceList resources);
    void set_filter(ingest::ResourceFilter filter);
    const store::Resource* resource_at(int row) const;
    int row_of(const std::string& id) const; // -1 when filtered out or gone

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void refilter();

    ResourceList resources_;
    // Per row, its effective type; the pointers are into effective_'s nodes, which stay put.
    ingest::EffectiveTypes effective_;
    std::vector<const std::string*> types_;
    ingest::ResourceFilter filter_;
    std::vector<int> rows_;
};

// The badge of a type label `text_width` wide in `cell`: inside the cell with a margin on
// each side, however long the label.
QRect type_pill_rect(const QRect& cell, int text_width, int text_height);
// The label a pill of type_pill_rect shows: whole when it fits, else shortened at its end.
QString type_pill_label(const QString& text, const QFontMetrics& fm, const QRect& pill);
// The narrowest cell whose pill shows `text` whole.
int type_pill_cell_width(const QString& text, const QFontMetrics& fm);

// Paints the Type column as a rounded badge in the type's colour.
class TypeBadgeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace vantrel::ui
