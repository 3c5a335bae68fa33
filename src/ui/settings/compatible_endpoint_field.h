// The base address of an OpenAI-compatible endpoint (a local model server or a company
// gateway), shown on the AI card while that provider is chosen.
#pragma once

#include <QWidget>

#include <map>
#include <string>

class QLineEdit;

namespace vantrel::ui {

class CompatibleEndpointField : public QWidget {
    Q_OBJECT
public:
    explicit CompatibleEndpointField(QWidget* parent = nullptr);

    void load(const std::map<std::string, std::string>& settings);
    // The setting to store, checked: throws vantrel::Error naming the problem.
    std::pair<std::string, std::string> setting() const;
    QLineEdit* field() const { return base_; }

private:
    QLineEdit* base_;
};

} // namespace vantrel::ui
