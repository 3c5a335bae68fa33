// The "Resource Classification" table: one row per assessed resource, its type by its
// display label and its classification painted as a badge (TypeBadgeDelegate) in the
// classification's colour.
#pragma once

#include "core/migration/assessment.h"

#include <QAbstractTableModel>

#include <QString>

#include <memory>
#include <vector>

namespace vantrel::ui {

class ClassificationTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kClassificationColumn = 2;

    explicit ClassificationTableModel(QObject* parent = nullptr);

    void set_result(std::shared_ptr<const migration::AssessmentResult> result);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::shared_ptr<const migration::AssessmentResult> result_;
    std::vector<QString> type_labels_; // one per resource, in the result's order
};

// "dep-group-3" -> "Group 3"; no group -> "—".
QString group_label(const std::optional<std::string>& group_id);

// The first prerequisite, else the first manual-review note, else "—".
QString notes_of(const migration::AssessedResource& resource);

} // namespace vantrel::ui
