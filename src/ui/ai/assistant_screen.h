// The AI Analyst page: questions about the project answered by the agent tool loop on a
// worker, the tool calls behind each answer, live progress while one runs, and Stop.
// Nothing of the conversation is stored; leaving the page drops it.
#pragma once

#include "core/ai/agent/conversation.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <stop_token>
#include <vector>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace vantrel::ui {

class AppContext;

class AssistantScreen : public QWidget {
    Q_OBJECT
public:
    AssistantScreen(AppContext& context, QString project_id, QWidget* parent = nullptr);

    // Asks `text` (trimmed); does nothing when it is blank or a question runs.
    void ask(const QString& text);
    void stop();
    bool busy() const { return busy_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        bool user = false;
        QString text;
        std::vector<ai::agent::Step> steps;
    };
    void load_settings();
    void choose_model(int index);
    // Shows the running question `job`; `question` is empty when another view asked it.
    void follow(quint64 job, const QString& question);
    void finish();
    void show_pending_question();
    void add_entry(Entry entry);
    void render_progress();
    void refresh();

    AppContext& context_;
    QString project_id_;
    std::string provider_, model_;
    bool guard_ = false, busy_ = false;
    std::vector<ai::agent::Step> live_;
    quint64 job_ = 0; // the running question
    QString pending_question_;
    QMetaObject::Connection progress_connection_;
    int entries_ = 0;

    QWidget* empty_;
    QVBoxLayout* conversation_;
    QWidget* progress_;
    QLabel* progress_text_;
    QLabel* progress_badges_;
    QPlainTextEdit* composer_;
    QComboBox* picker_;
    QPushButton* send_;
    QPushButton* stop_button_;
};

} // namespace vantrel::ui
