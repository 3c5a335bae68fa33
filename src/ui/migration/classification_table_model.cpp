/*
 * Turns an assessment result into the rows of a five-column, read-only table. set_result() swaps
 * the whole result inside a model reset and works out the type labels once; data() then answers
 * each cell from the result and those labels by the same row number. The result is shared and
 * const, so it is read in place without copying the resources.
 */
#include "ui/migration/classification_table_model.h"

#include "core/ingest/type_vocabulary.h"
#include "core/migration/classification.h"
#include "ui/migration/migration_badges.h"
#include "ui/resources/resource_table_model.h"
#include "ui/widgets/format.h"

namespace vantrel::ui {

namespace {

QString q(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

QString group_label(const std::optional<std::string>& group_id) {
    // The marker is replaced wherever it occurs, and an id without it is shown unchanged.
    if (!group_id) return dash_text();
    return q(*group_id).replace("dep-group-", "Group ");
}

QString notes_of(const migration::AssessedResource& a) {
    // One line per resource: a prerequisite wins over a review note, and later entries of either
    // list are left out.
    if (!a.prerequisites.empty()) return q(a.prerequisites.front());
    if (!a.manual_review_notes.empty()) return q(a.manual_review_notes.front());
    return dash_text();
}

ClassificationTableModel::ClassificationTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void ClassificationTableModel::set_result(
    std::shared_ptr<const migration::AssessmentResult> result) {
    // The result and its labels change together between begin and end of the reset, so a view does
    // not see rows of one with labels of the other. A null result leaves an empty table.
    beginResetModel();
    result_ = std::move(result);
    type_labels_.clear();
    if (result_) {
        // Imported rows store "app-service", the demo's "Microsoft.Web/sites": both read as
        // the label the resources table and the workbook give that type.
        ingest::EffectiveTypes effective;
        // One label is pushed for each resource, in order: data() indexes type_labels_ with the
        // row number and relies on equal lengths.
        type_labels_.reserve(result_->resources.size());
        for (const auto& a : result_->resources)
            type_labels_.push_back(
                q(ingest::type_display_or_other(effective.of(a.resource_type)).label));
    }
    endResetModel();
}

int ClassificationTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a cell, and cells of a flat table have no children.
    if (parent.isValid() || !result_) return 0;
    return static_cast<int>(result_->resources.size());
}

int ClassificationTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 5;
}

QVariant ClassificationTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !result_ || index.row() >= rowCount()) return {};
    const auto& a = result_->resources[static_cast<std::size_t>(index.row())];
    // The badge colour has its own role, so it has to be answered before the line below turns away
    // the roles that carry no text.
    if (role == ResourceTableModel::kColourRole && index.column() == kClassificationColumn)
        return classification_colour(a.classification);
    // Narrow columns elide their texts; the tooltip holds the whole of each.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    switch (index.column()) {
    case 0:
        return q(a.resource_name);
    case 1:
        return type_labels_[static_cast<std::size_t>(index.row())];
    case 2:
        return q(migration::short_label(a.classification));
    case 3:
        return group_label(a.dependency_group_id);
    case 4:
        return notes_of(a);
    }
    return {};
}

QVariant ClassificationTableModel::headerData(int section, Qt::Orientation orientation,
                                              int role) const {
    static const char* kHeaders[] = {"Resource", "Type", "Classification", "Group", "Notes"};
    // The range test also guards the array index; a sixth column would need this limit, the array
    // and columnCount() changed together.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 4)
        return {};
    return QString::fromLatin1(kHeaders[section]);
}

} // namespace vantrel::ui
