// The upload card's drop zone: takes dropped files or opens the picker when clicked, and
// tells what it is doing ("Drag & drop a file here", "Parsing file...", "Uploaded: ...").
#pragma once

#include <QFrame>
#include <QStringList>

class QLabel;
class QPushButton;

namespace vantrel::ui {

class DropZone : public QFrame {
    Q_OBJECT
public:
    explicit DropZone(QWidget* parent = nullptr);

    void set_busy(bool busy);
    void set_uploaded(const QString& file_name);
    // The configured import limit the idle text names ("max 10MB" by default).
    void set_max_mb(int max_mb);
    bool busy() const { return busy_; }
    QString headline() const;

    // Opens the file picker, as a click on the zone or "Browse Files" does.
    void browse();

signals:
    // Local files dropped or picked; ignored while busy.
    void files_offered(const QStringList& paths);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void show_idle();

    bool busy_ = false;
    QString uploaded_;
    int max_mb_ = 10;
    QLabel* headline_;
    QLabel* detail_;
    QPushButton* browse_;
};

} // namespace vantrel::ui
