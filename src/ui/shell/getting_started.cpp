// Getting Started: the workflow in five steps, bringing your own AI key, what stays on
// this device, and the ways in: the demo project or a first project of one's own.
#include "ui/shell/app_context.h"
#include "ui/shell/demo_project.h"
#include "ui/shell/screens.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/style.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel::ui {

namespace {

// The text wraps to the width its layout gives it and can be selected with the mouse. A caller
// that needs other interaction flags sets them afterwards, which replaces the selection set here,
// as the cost line with its link does.
QLabel* paragraph(const QString& text, const char* role, QWidget* parent) {
    auto* l = style::make_label(text, role, parent);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// `body` is an output: it is pointed at the new card's own layout, already holding the heading,
// and whatever the caller adds next lands below that. The layout belongs to the card, so the
// caller never deletes it.
QFrame* card(const QString& title, QVBoxLayout*& body, QWidget* parent) {
    auto* c = style::make_card(parent);
    body = new QVBoxLayout(c);
    body->setContentsMargins(24, 22, 24, 22);
    body->setSpacing(12);
    body->addWidget(style::make_label(title, "heading", c));
    return c;
}

} // namespace

// Builds the page from top to bottom and returns it without a parent, so the caller must take
// ownership. The button and link handlers keep a reference to `context`, which therefore has to
// outlive the screen.
QWidget* make_getting_started_screen(AppContext& context) {
    auto* screen = new QWidget;
    auto* col = new QVBoxLayout(screen);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(18);
    auto* header = new PageHeader("Getting Started", screen);
    header->set_eyebrow("Welcome");
    header->set_description("Five steps from raw Azure data to a client-ready report");
    // At the top, where a first look lands, not below the fold with the closing card.
    auto* demo = header->add_action("Load demo project", "outline");
    // With `screen` as the receiver the connection ends when the page goes. A load already under
    // way carries on, since load_demo_project ties its result to the context and only watches the
    // button through a QPointer.
    QObject::connect(demo, &QPushButton::clicked, screen,
                     [&context, demo] { load_demo_project(context, demo); });
    col->addWidget(header);

    // One pointer serves the three cards made by card(): each call moves it to the newest card.
    // Everything meant for a card must be added before the next card() call, or it ends up in the
    // wrong one.
    QVBoxLayout* body = nullptr;
    col->addWidget(card("The workflow", body, screen));
    const std::pair<const char*, const char*> kSteps[] = {
        {"Add your data",
         "Create a project, then upload a CSV, JSON, or Excel export of your Azure environment, "
         "or connect live to Azure and discover resources directly."},
        {"Review resources",
         "The app classifies every resource, maps relationships between them, and raises "
         "findings such as missing backups or open security gaps."},
        {"Generate the summary",
         "One AI call produces an environment overview: what is running, how it is organized, "
         "and what stands out."},
        {"Generate documentation",
         "Pick a template and writing style, then let the AI draft each section. Every section "
         "stays editable before export."},
        {"Export the report",
         "Produce a professional PDF or Markdown deliverable, styled with your own logo and "
         "colors."},
    };
    // The numbers follow the order of kSteps, from 1 for the first entry to 5 for the last, so
    // moving or inserting an entry renumbers the steps by itself.
    int n = 1;
    for (const auto& [title, text] : kSteps) {
        auto* row = new QHBoxLayout;
        row->setSpacing(14);
        auto* number = style::make_label(QString::number(n++), "stepNumber", screen);
        number->setFixedSize(24, 24);
        number->setAlignment(Qt::AlignCenter);
        // Top alignment keeps the number beside the step's title when the text below it wraps over
        // several lines.
        row->addWidget(number, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* t = paragraph(title, "strong", screen);
        texts->addWidget(t);
        texts->addWidget(paragraph(text, "muted", screen));
        // The stretch of 1 hands the texts all the width the fixed 24 pixel number leaves, which
        // is what their word wrap works against.
        row->addLayout(texts, 1);
        // The labels were created with `screen` as parent; adding the row to the card's layout
        // moves them into the card, so they are laid out and deleted with it.
        body->addLayout(row);
    }
    body->addWidget(paragraph(
        "Three tools are optional add-ons available inside any project: Migration Assessment, "
        "Topology Draft and Rizir, the AI Analyst that answers questions about the "
        "environment. None of them is required to produce a report.",
        "small", screen));

    col->addWidget(card("Set up AI: bring your own key", body, screen));
    body->addWidget(paragraph(
        "This app is BYOK: you connect your own OpenAI or Anthropic API key, and AI calls are "
        "billed directly to your provider account. There is no subscription and no middleman, "
        "so you only pay the provider for what you actually generate.",
        "muted", screen));
    auto* keys = new QHBoxLayout;
    keys->setSpacing(8);
    auto* openai = style::make_button("Get an OpenAI key", "outline", screen);
    auto* anthropic = style::make_button("Get an Anthropic key", "outline", screen);
    QObject::connect(openai, &QPushButton::clicked, screen, [&context] {
        context.open_external_link("https://platform.openai.com/api-keys");
    });
    QObject::connect(anthropic, &QPushButton::clicked, screen, [&context] {
        context.open_external_link("https://console.anthropic.com/settings/keys");
    });
    keys->addWidget(openai);
    keys->addWidget(anthropic);
    // Takes up the rest of the row, so the two buttons stay together at the left instead of
    // spreading over the card.
    keys->addStretch(1);
    body->addLayout(keys);
    auto* cost = paragraph("Typical cost: a few cents per report. Paste the key under <a "
                           "href=\"/settings\">Settings</a> "
                           "and you are done.",
                           "", screen);
    // Fixed as rich text so that the anchor is shown as a link without relying on QLabel's guess
    // about the format.
    cost->setTextFormat(Qt::RichText);
    // Replaces the flags paragraph() set: the link answers to mouse and keyboard, while the text
    // of this line can't be selected.
    cost->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // QLabel emits linkActivated only while it isn't told to open links itself, which is its
    // default. The handler gets the href unchanged, so "/settings" goes straight to navigate() as
    // a screen address; a web address here would need open_external_link instead.
    QObject::connect(cost, &QLabel::linkActivated, screen,
                     [&context](const QString& address) { context.navigate(address); });
    body->addWidget(cost);
    body->addWidget(paragraph(
        "Model choice: the preselected balanced model is the right pick for most reports. "
        "Switch to a faster model to save cost, or a deeper reasoning model for complex "
        "environments.",
        "small", screen));

    col->addWidget(card("Your data stays local", body, screen));
    const char* kLocal[] = {
        "Everything lives in a local database on this device. There is no cloud backend and no "
        "account to create.",
        "API keys are stored in your operating system's secure keychain, never in plain files.",
        "No telemetry and no analytics. The only request of its own is the optional update "
        "check, which asks for the latest version number and can be turned off in Settings.",
        "AI calls go directly from your machine to your chosen provider. Nothing passes through "
        "our servers.",
    };
    // Each entry becomes its own row, laid out like the steps above: the tick stays at the first
    // line and the wrapping text takes the remaining width.
    for (const char* line : kLocal) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        auto* tick = style::make_label(QStringLiteral("\u2713"), "tick", screen);
        row->addWidget(tick, 0, Qt::AlignTop);
        row->addWidget(paragraph(line, "", screen), 1);
        body->addLayout(row);
    }

    // Made directly rather than with card(), because its layout is a row: the texts stretch and
    // push the button to the right edge, centred in height.
    auto* ready = style::make_card(screen);
    auto* ready_row = new QHBoxLayout(ready);
    ready_row->setContentsMargins(24, 20, 24, 20);
    auto* ready_texts = new QVBoxLayout;
    ready_texts->addWidget(style::make_label("Ready to go?", "heading", ready));
    ready_texts->addWidget(
        paragraph("Create a project and generate your first assessment report.", "muted", ready));
    ready_row->addLayout(ready_texts, 1);
    auto* create = style::make_button("Create your first project", "primary", ready);
    QObject::connect(create, &QPushButton::clicked, screen,
                     [&context] { context.navigate("/projects/new"); });
    ready_row->addWidget(create, 0, Qt::AlignVCenter);
    col->addWidget(ready);
    // Absorbs spare height on a tall window, so the cards keep their natural height at the top.
    col->addStretch(1);
    return screen;
}

} // namespace vantrel::ui
