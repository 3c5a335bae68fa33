/*
 * Appends a loading page and a failure page to a stack, wiring the failure page's button to the
 * caller's callback.
 */
#include "ui/widgets/load_states.h"

#include "ui/widgets/empty_state.h"
#include "ui/widgets/loading_indicator.h"

#include <QPushButton>
#include <QStackedWidget>

namespace vantrel::ui {

EmptyState* add_load_states(QStackedWidget* stack, const QString& loading,
                            const QString& failed_title, std::function<void()> retry) {
    stack->addWidget(new LoadingIndicator(loading));
    auto* error = new EmptyState(failed_title, {});
    // With the stack as context, the connection ends when the stack is destroyed.
    QObject::connect(error->set_action("Retry"), &QPushButton::clicked, stack, std::move(retry));
    stack->addWidget(error);
    return error;
}

} // namespace vantrel::ui
