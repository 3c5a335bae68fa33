// The project's documentation: choosing a report template, whole-documentation runs with
// progress (which the user can stop), the section list and reader, hand edits guarded by a
// discard confirmation, and regenerating sections (one, or those an unfinished run left) as a
// job with progress and Stop that goes on when the user leaves.
#pragma once

#include "core/store/records.h"
#include "core/task.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QMessageBox;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace vantrel::ui {

class AppContext;
class EmptyState;
class MarkdownView;
class PageHeader;
class StateStack;
template <class T> class DataLoader;

struct DocumentationPageData {
    store::ProjectDetail project;
    std::optional<store::DocumentationWithSections> documentation;
};

class DocumentationScreen : public QWidget {
    Q_OBJECT
public:
    DocumentationScreen(AppContext& context, QString project_id, QWidget* parent = nullptr);

    // Starts a whole-documentation run; no template: the default section list.
    void generate(const std::optional<std::string>& template_id);
    void stop();
    void open_chooser();
    void select_section(const QString& key);
    void regenerate_section();
    // Regenerates, one after another, the sections an unfinished run did not get to.
    void regenerate_stale();
    void stop_regeneration();
    void start_edit();
    void cancel_edit();
    void save_edit();

    bool busy() const { return busy_; }
    bool regenerating() const { return regenerating_; }
    bool editing() const { return editing_; }
    QString selected_key() const { return selected_; }
    QString progress_text() const;
    // "Regenerating section 2 of 3: Title…" while a regeneration runs, empty otherwise.
    QString regeneration_text() const;
    // "N of M sections are from an earlier run", empty when none is.
    QString stale_text() const;
    // The discard confirmation when it is open (tests).
    QMessageBox* discard_dialog() const { return discard_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow(quint64 job);
    void start_regeneration(std::vector<std::string> keys, bool one);
    void follow_regeneration(quint64 job);
    void on_loaded();
    void refresh();
    void show_section();
    void fill_section_list();
    void show_stale();
    const store::Section* current() const;
    bool has_unsaved_edits() const;
    // Runs `action` at once, or after "Discard changes" when a changed draft would be lost.
    void guarded(std::function<void()> action);

    AppContext& context_;
    QString project_id_;
    DataLoader<DocumentationPageData>* loader_;
    std::optional<store::ProjectDetail> project_;
    std::optional<store::DocumentationWithSections> documentation_;
    QString selected_;
    bool editing_ = false;
    bool saving_ = false;
    bool busy_ = false;
    bool regenerating_ = false;
    bool chooser_open_ = false;
    std::optional<std::string> remembered_template_;
    std::size_t progress_current_ = 0, progress_total_ = 0;
    QString progress_title_;
    quint64 job_ = 0;       // the running generation this page follows
    quint64 regen_job_ = 0; // the running section regeneration this page follows
    TaskProgress regen_progress_;
    QMessageBox* discard_ = nullptr;

    PageHeader* header_;
    QPushButton* action_;
    QPushButton* stop_button_;
    StateStack* states_;
    EmptyState* error_;
    EmptyState* empty_;
    QWidget* chooser_;
    QLabel* busy_label_;
    QWidget* content_;
    QWidget* stale_banner_;
    QLabel* stale_label_;
    QPushButton* stale_button_;
    QWidget* regen_bar_;
    QLabel* regen_label_;
    QPushButton* regen_stop_;
    QListWidget* sections_;
    QLabel* section_title_;
    QPushButton* regenerate_button_;
    QPushButton* edit_button_;
    QPushButton* save_button_;
    QStackedWidget* body_;
    MarkdownView* reader_;
    QPlainTextEdit* editor_;
};

} // namespace vantrel::ui
