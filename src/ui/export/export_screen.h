// The project's export view: the professional PDF with its style and options (preview and
// save), the simple PDF and the Markdown file. One export runs at a time; every file goes
// through the save dialog and the host's registered write.
#pragma once

#include "core/report/export_files.h"
#include "core/report/report_model.h"

#include <QString>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vantrel::ui {

class AppContext;
template <class T> class DataLoader;

struct ExportViewData {
    std::string project_name;
    bool has_documentation = false;
    std::size_t section_count = 0;
    // The built-in report template the sections match, else "Custom documentation".
    std::string content_name = "Custom documentation";
};

// Throws the store's errors ("Project not found"); a documentation that cannot be read
// counts as none.
ExportViewData read_export_view(store::Store& store, const std::string& project_id);

class ExportScreen : public QWidget {
    Q_OBJECT
public:
    ExportScreen(AppContext& context, QString project_id, QWidget* parent = nullptr);

    // The options the form holds now.
    report::ExportOptions options() const;
    QString info_text() const;
    bool busy() const { return busy_; }
    QDialog* preview_dialog() const { return preview_; }

    // The actions after the save dialog (tests call these with a path).
    void export_to(report::DocumentFormat format, const QString& path);
    void preview();

private:
    void show_data();
    void start_export(report::DocumentFormat format);
    void set_busy(QPushButton* running, const QString& text);
    void choose_style();
    void show_style();
    void pick_colour(std::string& target, QPushButton* button, QLabel* hex);
    void pick_logo();
    void show_preview(const QByteArray& bytes);

    AppContext& context_;
    QString project_id_;
    DataLoader<ExportViewData>* loader_;
    report::ExportOptions options_;
    QLabel* info_ = nullptr;
    QLabel* style_name_ = nullptr;
    QLabel* style_description_ = nullptr;
    std::vector<QLabel*> swatches_;
    QCheckBox* cover_ = nullptr;
    QCheckBox* findings_ = nullptr;
    QCheckBox* appendix_ = nullptr;
    QCheckBox* compact_ = nullptr;
    QWidget* custom_ = nullptr;
    QLineEdit* organization_ = nullptr;
    QLineEdit* footer_ = nullptr;
    QComboBox* font_ = nullptr;
    QPushButton* logo_button_ = nullptr;
    QPushButton* remove_logo_ = nullptr;
    QPushButton* preview_button_ = nullptr;
    QPushButton* pdf_button_ = nullptr;
    QPushButton* simple_button_ = nullptr;
    QPushButton* markdown_button_ = nullptr;
    QDialog* preview_ = nullptr;
    bool previewed_ = false;
    bool busy_ = false;
};

} // namespace vantrel::ui
