/*
 * Builds a labelled address input with a note, fills it from the stored settings, and hands back a
 * checked key and value pair. Saving is left to the caller.
 */
#include "ui/settings/compatible_endpoint_field.h"

#include "core/error.h"
#include "core/settings/ai_endpoints.h"
#include "ui/widgets/style.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace vantrel::ui {

namespace {
const char* kKey = "ai_compatible_base";
}

CompatibleEndpointField::CompatibleEndpointField(QWidget* parent) : QWidget(parent) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(style::make_label(tr("Endpoint base URL"), "small", this));
    base_ = new QLineEdit(this);
    base_->setPlaceholderText("http://127.0.0.1:8080");
    base_->setAccessibleName(tr("Endpoint base URL"));
    col->addWidget(base_);
    QLabel* note = style::make_label(
        tr("A server that speaks the chat-completions format, such as a model server on this "
           "machine or your company's gateway. The API key is optional for an address on this "
           "machine."),
        "muted", this);
    note->setWordWrap(true);
    col->addWidget(note);
}

void CompatibleEndpointField::load(const std::map<std::string, std::string>& settings) {
    // A missing entry empties the input, so text from an earlier load does not linger.
    auto it = settings.find(kKey);
    base_->setText(it == settings.end() ? QString() : QString::fromStdString(it->second));
}

std::pair<std::string, std::string> CompatibleEndpointField::setting() const {
    const std::string base = base_->text().trimmed().toStdString();
    // An empty host covers both a blank input and text from which address_host gets no host.
    const std::string host = settings::address_host(base);
    if (host.empty()) throw Error("Enter the endpoint's base URL, such as http://127.0.0.1:8080");
    if (base.rfind("http://", 0) == 0 && !settings::is_loopback_host(host))
        throw Error("The endpoint must use https unless it is on this machine");
    return {kKey, base};
}

} // namespace vantrel::ui
