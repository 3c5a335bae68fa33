/*
 * Feeds the resource table and draws its type badges. The model holds the shared resource list, a
 * parallel list of effective types, and rows_, which maps each visible row to an index in both.
 * New resources or a new filter rebuild rows_ inside a model reset, and lookups by row go through
 * it. The pill functions keep measuring and drawing in step, so a column sized by one shows its
 * label whole when the delegate paints it with the others.
 */
#include "ui/resources/resource_table_model.h"
#include "ui/widgets/format.h"

#include "core/ingest/type_vocabulary.h"
#include "ui/resources/type_colours.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace vantrel::ui {

namespace {} // namespace

ResourceTableModel::ResourceTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// A null list is allowed and leaves the table empty. The types are looked up once per load, so
// that filtering and painting just follow a pointer. types_ must match the new list index by index
// before refilter reads it.
void ResourceTableModel::set_resources(ResourceList resources) {
    beginResetModel();
    resources_ = std::move(resources);
    types_.clear();
    if (resources_) {
        types_.reserve(resources_->size());
        for (const store::Resource& r : *resources_)
            types_.push_back(&effective_.of(r.type));
    }
    refilter();
    endResetModel();
}

// The reset makes an attached view forget its selection, so the caller has to select its row again
// afterwards.
void ResourceTableModel::set_filter(ingest::ResourceFilter filter) {
    beginResetModel();
    filter_ = std::move(filter);
    refilter();
    endResetModel();
}

// Must run between beginResetModel and endResetModel, as it changes the row count. Indexes are
// added in ascending order, so visible rows keep the order of the list. If resources 0, 2 and 5
// match, rows_ is {0, 2, 5} and row 1 shows resource 2.
void ResourceTableModel::refilter() {
    rows_.clear();
    if (!resources_) return;
    rows_.reserve(resources_->size());
    for (std::size_t i = 0; i < resources_->size(); ++i)
        if (ingest::matches((*resources_)[i], *types_[i], filter_))
            rows_.push_back(static_cast<int>(i));
}

// Takes a visible row, not an index into the full list; a row out of range gives null. The pointer
// goes into the shared list, so it's good only while that list is held.
const store::Resource* ResourceTableModel::resource_at(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
    return &(*resources_)[static_cast<std::size_t>(rows_[static_cast<std::size_t>(row)])];
}

// Searches the visible rows one by one, so the cost grows with their number.
int ResourceTableModel::row_of(const std::string& id) const {
    for (std::size_t r = 0; r < rows_.size(); ++r)
        if ((*resources_)[static_cast<std::size_t>(rows_[r])].id == id) return static_cast<int>(r);
    return -1;
}

// A table has no child rows, hence 0 for a valid parent.
int ResourceTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ResourceTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 5;
}

// The column numbers here must agree with headerData, columnCount, the column given to the badge
// delegate and the screen's column widths.
QVariant ResourceTableModel::data(const QModelIndex& index, int role) const {
    const store::Resource* r = resource_at(index.row());
    if (!r) return {};
    // Answered for any column, before the type is looked up.
    if (role == kIndexRole) return rows_[static_cast<std::size_t>(index.row())];
    const std::string& type =
        *types_[static_cast<std::size_t>(rows_[static_cast<std::size_t>(index.row())])];
    if (index.column() == 1 && role == kColourRole)
        return type_colour(ingest::type_display_or_other(type).colour);
    // The tooltip gives the same text as the cell, so a value shortened in a narrow column can
    // still be read whole.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    switch (index.column()) {
    case 0:
        return qs(r->name);
    case 1:
        return qs(ingest::type_display_or_other(type).label);
    case 2:
        return or_dash(r->resource_group, "-");
    case 3:
        return or_dash(r->location, "-");
    case 4:
        return or_dash(r->sku, "-");
    }
    return {};
}

QVariant ResourceTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    static const char* kHeaders[] = {"Name", "Type", "Resource Group", "Location", "SKU"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 4)
        return {};
    return QString(kHeaders[section]);
}

// The pill has 8 pixels of padding at each end and a 6 pixel margin to the cell. For a text 60
// wide, a cell of 100 gives a pill of min(76, 88) = 76, and a cell of 60 gives min(76, 48) = 48. A
// cell under 12 wide gives width 0, not a negative one.
QRect type_pill_rect(const QRect& cell, int text_width, int text_height) {
    const int width = std::min(text_width + 16, std::max(0, cell.width() - 12));
    return {cell.left() + 6, cell.center().y() - text_height / 2 - 2, width, text_height + 4};
}

int type_pill_cell_width(const QString& text, const QFontMetrics& fm) {
    // The pill's padding (16) and the cell's margins (12), with a pixel for rounding.
    return fm.horizontalAdvance(text) + 16 + 12 + 1;
}

QString type_pill_label(const QString& text, const QFontMetrics& fm, const QRect& pill) {
    // elidedText measures with fractions that horizontalAdvance rounds away, so a label
    // exactly as wide as its pill would lose its end ("Support…") though it fits.
    if (fm.horizontalAdvance(text) + 16 <= pill.width()) return text;
    // A narrow column shortens the label rather than letting the pill run into the next one.
    return fm.elidedText(text, Qt::ElideRight, pill.width() - 16);
}

void TypeBadgeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    QStyleOptionViewItem base = option;
    // Loads the cell's text, which is kept aside and cleared so that the style doesn't draw it
    // beneath the badge.
    initStyleOption(&base, index);
    const QString text = base.text;
    base.text.clear();
    // Background and selection only; the label goes on the badge.
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &base, painter, option.widget);
    const QColor colour = index.data(ResourceTableModel::kColourRole).value<QColor>();
    const QFontMetrics fm(option.font);
    const QRect pill = type_pill_rect(option.rect, fm.horizontalAdvance(text), fm.height());
    const QString shown = type_pill_label(text, fm, pill);
    // The painter is shared with the cells drawn after this one, so the clip, pen and brush set
    // here must be undone by restore.
    painter->save();
    painter->setClipRect(option.rect);
    painter->setRenderHint(QPainter::Antialiasing);
    QColor fill = colour;
    // A faint tint of the border colour, so that the label stays readable in the palette's text
    // colour.
    fill.setAlpha(40);
    painter->setPen(colour);
    painter->setBrush(fill);
    painter->drawRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(pill, Qt::AlignCenter, shown);
    painter->restore();
}

} // namespace vantrel::ui
