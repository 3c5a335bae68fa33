/*
 * Turns a drop, a click or the button into one files_offered signal that carries local paths; it
 * neither opens the files nor checks the type of dropped ones. The text on show follows from
 * busy_, uploaded_ and max_mb_: each setter stores its value and calls show_idle, which works the
 * labels out afresh, so the setters can come in any order. A drag in progress changes only the
 * headline, and leaving or dropping restores it the same way.
 */
#include "ui/ingest/drop_zone.h"

#include "ui/widgets/style.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace vantrel::ui {

namespace {

// Web links are left out, so a mixed drop keeps just its local files. An empty list means there is
// nothing to take, also for null mime data.
QStringList local_paths(const QMimeData* mime) {
    QStringList paths;
    if (!mime || !mime->hasUrls()) return paths;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    return paths;
}

} // namespace

DropZone::DropZone(QWidget* parent) : QFrame(parent) {
    setObjectName("dropZone");
    setAcceptDrops(true);
    setFrameShape(QFrame::StyledPanel);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(180);
    setStyleSheet("#dropZone { border: 2px dashed palette(mid); border-radius: 10px; }");
    auto* col = new QVBoxLayout(this);
    col->setAlignment(Qt::AlignCenter);
    headline_ = style::make_label({}, "heading", this);
    headline_->setAlignment(Qt::AlignCenter);
    detail_ = style::make_label({}, "muted", this);
    detail_->setAlignment(Qt::AlignCenter);
    browse_ = style::make_button("Browse Files", "outline", this);
    connect(browse_, &QPushButton::clicked, this, &DropZone::browse);
    col->addWidget(headline_);
    col->addWidget(detail_);
    col->addWidget(browse_, 0, Qt::AlignHCenter);
    show_idle();
}

QString DropZone::headline() const {
    return headline_->text();
}

// Busy is tested first, so a name set during an import stays hidden until set_busy(false).
void DropZone::show_idle() {
    if (busy_) {
        headline_->setText("Parsing file...");
        detail_->clear();
        browse_->hide();
    } else if (!uploaded_.isEmpty()) {
        headline_->setText("Uploaded: " + uploaded_);
        detail_->setText("Drop another file to replace current data");
        browse_->show();
    } else {
        headline_->setText("Drag & drop a file here");
        detail_->setText(QString("Supports CSV, JSON, and Excel files (max %1MB)").arg(max_mb_));
        browse_->show();
    }
}

void DropZone::set_busy(bool busy) {
    busy_ = busy;
    setEnabled(!busy);
    show_idle();
}

void DropZone::set_uploaded(const QString& file_name) {
    uploaded_ = file_name;
    show_idle();
}

void DropZone::set_max_mb(int max_mb) {
    max_mb_ = max_mb;
    show_idle();
}

void DropZone::browse() {
    if (busy_) return;
    const QString path = QFileDialog::getOpenFileName(
        this, "Upload File", {},
        "Inventory files (*.csv *.json *.xlsx *.xls);;CSV (*.csv);;JSON (*.json);;Excel "
        "(*.xlsx *.xls)");
    if (!path.isEmpty()) emit files_offered({path});
}

void DropZone::dragEnterEvent(QDragEnterEvent* event) {
    if (busy_ || local_paths(event->mimeData()).isEmpty()) return;
    // Qt sends the later drop event only if the enter event was accepted.
    event->acceptProposedAction();
    headline_->setText("Drop file here");
}

void DropZone::dragLeaveEvent(QDragLeaveEvent*) {
    show_idle();
}

void DropZone::dropEvent(QDropEvent* event) {
    // No leave event follows a drop, so the "Drop file here" headline has to be undone here,
    // before any early return.
    show_idle();
    if (busy_) return;
    const QStringList paths = local_paths(event->mimeData());
    if (paths.isEmpty()) return;
    event->acceptProposedAction();
    emit files_offered(paths);
}

void DropZone::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    browse();
}

} // namespace vantrel::ui
