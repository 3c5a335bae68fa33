#include "ui/shell/demo_project.h"

#include "core/store/demo_seed.h"
#include "ui/shell/app_context.h"
#include "ui/shell/toast_host.h"

#include <QObject>
#include <QPointer>
#include <QPushButton>

namespace vantrel::ui {

void load_demo_project(AppContext& context, QPushButton* button) {
    QPointer<QPushButton> shown(button);
    const QString caption = button->text();
    button->setEnabled(false);
    button->setText(QObject::tr("Loading..."));
    // Owned by the context, not the button: the news must reach the other screens even when
    // the user has moved on before the load finished.
    context.run<std::int64_t>(
        &context, [](store::Store& s) { return store::load_demo_data(s); },
        [&context, shown, caption](Outcome<std::int64_t> outcome) {
            if (shown) {
                shown->setEnabled(true);
                shown->setText(caption);
            }
            if (!outcome.ok()) {
                context.toasts().error(outcome.error.isEmpty()
                                           ? QObject::tr("Failed to load demo data")
                                           : outcome.error);
                return;
            }
            context.toasts().success(QObject::tr("Loaded %1 demo resources").arg(*outcome.value));
            context.announce_project_changed(QString::fromUtf8(store::kDemoProjectId));
        });
}

} // namespace vantrel::ui
