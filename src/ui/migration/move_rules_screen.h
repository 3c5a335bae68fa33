// "/move-rules": searches and filters every move rule of the catalogue as the user types.
// Curated rules are cards built the first time they are shown and kept; the snapshot's
// rules are painted rows of one list, so a keystroke shows, hides and resets, never builds
// hundreds of widgets.
#pragma once

#include "core/migration/rule_search.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <unordered_map>
#include <vector>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vantrel::ui {

class AppContext;
class EmptyState;
class MatrixRuleList;
class MatrixRuleModel;

class MoveRulesScreen : public QWidget {
    Q_OBJECT
public:
    explicit MoveRulesScreen(AppContext& context, QWidget* parent = nullptr);

    QLineEdit* search() const { return search_; }
    QPushButton* show_all_button() const { return show_all_; }
    EmptyState* empty_state() const { return empty_; }
    // The chips as the user reads them, classification chips first.
    QStringList chip_labels() const;
    // Clicks a chip by its label as a user would.
    bool click_chip(const QString& label);
    // The Azure types of the rules on screen, top to bottom.
    QStringList shown_types() const;

    void apply_filter();

private:
    QPushButton* add_chip(const QString& label, QWidget* parent);
    void update_chips();
    QWidget* card_at(std::size_t position);

    AppContext& context_;
    const migration::Catalogue& catalogue_;
    QString docs_base_;
    QLineEdit* search_;
    std::vector<std::pair<QPushButton*, std::string>> class_chips_; // chip, value ("" = All)
    std::vector<std::pair<QPushButton*, std::string>> source_chips_;
    QVBoxLayout* list_;
    QPushButton* show_all_;
    EmptyState* empty_;
    migration::RuleFilter filter_;
    bool expanded_ = false;
    std::unordered_map<const migration::MoveRule*, std::size_t> position_of_;
    std::vector<QWidget*> cards_;      // curated rules by display position; built when shown
    std::vector<std::size_t> visible_; // curated positions on screen, in order
    MatrixRuleModel* matrix_model_;
    MatrixRuleList* matrix_list_;
};

} // namespace vantrel::ui
