// "/projects/{projectId}/upload": file upload with its drop zone, the manual entry form,
// the list of uploaded sources and "Re-discover". Imports run off the UI thread.
#pragma once

#include "core/store/records.h"

#include <QStringList>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace vantrel::ui {

class AppContext;
class DropZone;
class LoaderBase;
class PageHeader;

struct UploadData {
    store::ProjectDetail project;
    std::vector<store::DataSource> sources;
};

template <class T> class DataLoader;

class UploadScreen : public QWidget {
    Q_OBJECT
public:
    UploadScreen(AppContext& context, QString project_id, QWidget* parent = nullptr);

    // Files dropped or picked: the picker's rules, then the import of the accepted one.
    // Ignored while an import runs.
    void offer_files(const QStringList& paths);
    // "Clear & Re-discover" confirmed.
    void clear_project_data();

    bool busy() const { return busy_; }
    DropZone* drop_zone() const { return drop_zone_; }
    QTabWidget* tabs() const { return tabs_; }
    QPushButton* rediscover_button() const { return rediscover_; }

private:
    QWidget* make_file_tab();
    QWidget* make_manual_tab();
    void show_data();
    void refill_type_choices();
    void update_add_button();
    void add_resource();
    void ask_rediscover();
    // Keeps the drop zone busy while the project's import job runs.
    void follow_import(quint64 job);

    AppContext& context_;
    QString project_id_;
    DataLoader<UploadData>* loader_;
    PageHeader* header_;
    QPushButton* rediscover_;
    QTabWidget* tabs_;
    DropZone* drop_zone_ = nullptr;
    QWidget* sources_card_ = nullptr;
    QVBoxLayout* sources_list_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* type_ = nullptr;
    QLineEdit *group_ = nullptr, *subscription_ = nullptr, *location_ = nullptr, *sku_ = nullptr;
    QPushButton* add_ = nullptr;
    bool busy_ = false;
    bool adding_ = false;
};

} // namespace vantrel::ui
