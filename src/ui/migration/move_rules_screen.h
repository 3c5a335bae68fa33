// "/move-rules": searches and filters every move rule of the catalogue as the user types.
// Rule views are built the first time they are shown and kept, so a keystroke only shows
// and hides widgets.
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
    QWidget* view_at(std::size_t position);
    // Builds the views not shown yet a few at a time between events, so a later keystroke
    // only shows and hides them.
    void build_ahead();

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
    std::vector<QWidget*> views_;      // by display position; nullptr until first shown
    std::vector<std::size_t> visible_; // positions on screen, in order
    std::size_t built_ahead_ = 0;      // positions below this are all built
};

} // namespace vantrel::ui
