/*
 * Builds a searchable, filterable page over the move rule catalogue. The search box and the chips
 * write to one shared filter and clear the expanded flag, then call apply_filter(), which runs the
 * search and redraws the page from the result. Matches are split in two: curated rules become card
 * widgets, built on first need and then kept for reuse, while the remaining rules go into a model
 * behind a list view below the cards. The last functions give the chips and the shown rules as
 * text and let a chip be clicked by its label.
 */
#include "ui/migration/move_rules_screen.h"

#include "core/migration/catalogue.h"
#include "core/settings/move_support_docs.h"
#include "core/store/store.h"
#include "ui/migration/matrix_rule_list.h"
#include "ui/migration/rule_views.h"
#include "ui/shell/app_context.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/style.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel::ui {

namespace {

// Called from the constructor's initialiser list, so the address is read once per screen. Cards
// and matrix links then both build their URLs from that stored value.
QString docs_base_of(store::Store& store) {
    try {
        return QString::fromStdString(settings::move_support_docs_url(store.get_settings()));
    } catch (const std::exception&) {
        return settings::kDefaultMoveSupportDocsUrl; // an unreadable setting is no reason to fail
    }
}

} // namespace

MoveRulesScreen::MoveRulesScreen(AppContext& context, QWidget* parent)
    : QWidget(parent), context_(context), catalogue_(migration::catalogue()),
      docs_base_(docs_base_of(context.store())) {
    // Search results come back as rule pointers, so this map turns a pointer into its catalogue
    // position. The pointers must come from this same catalogue, or the at() lookup in
    // apply_filter() throws.
    const auto& rules = catalogue_.rules();
    for (std::size_t i = 0; i < rules.size(); ++i)
        position_of_.emplace(rules[i], i);
    // One empty slot per curated rule. The code relies on the curated rules coming first in
    // rules(): a position below cards_.size() means a card, anything else a matrix row.
    cards_.assign(catalogue_.curated_count(), nullptr);

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    auto* header = new PageHeader("Move Rules", this);
    header->set_description(QString::fromStdString(migration::catalogue_description(catalogue_)));
    col->addWidget(header);

    search_ = new QLineEdit(this);
    search_->setPlaceholderText(QStringLiteral("Search by resource type or name\u2026"));
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        filter_.query = text.toStdString();
        // A new query starts from the shortened list again, even if the user had expanded the
        // previous one.
        expanded_ = false;
        apply_filter();
    });
    col->addWidget(search_);

    auto* chips_box = new QWidget(this);
    auto* chips = new FlowLayout(chips_box, 6);
    for (const auto& chip : migration::classification_chips(catalogue_)) {
        auto* button = add_chip(QString::fromStdString(chip.label), chips_box);
        class_chips_.emplace_back(button, chip.value);
        connect(button, &QPushButton::clicked, this, [this, value = chip.value] {
            // The chip with an empty value clears the classification, and so does a second click
            // on the chip already selected.
            if (value.empty() || filter_.classification == value)
                filter_.classification.reset();
            else
                filter_.classification = value;
            expanded_ = false;
            apply_filter();
        });
        chips->addWidget(button);
    }
    auto* separator = new QFrame(chips_box);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Plain);
    separator->setFixedSize(13, 34);
    chips->addWidget(separator);
    for (const auto& chip : migration::source_chips(catalogue_)) {
        auto* button = add_chip(QString::fromStdString(chip.label), chips_box);
        source_chips_.emplace_back(button, chip.value);
        connect(button, &QPushButton::clicked, this, [this, value = chip.value] {
            // No source chip has an empty-value case here, so clicking the selected one again is
            // how the source filter is cleared.
            if (filter_.source == value)
                filter_.source.reset();
            else
                filter_.source = value;
            expanded_ = false;
            apply_filter();
        });
        chips->addWidget(button);
    }
    col->addWidget(chips_box);
    if (const auto note = migration::chip_overlap_note(catalogue_); !note.empty()) {
        auto* overlap = style::make_label(QString::fromStdString(note), "small", this);
        overlap->setWordWrap(true);
        col->addWidget(overlap);
    }

    list_ = new QVBoxLayout;
    list_->setSpacing(8);
    col->addLayout(list_);
    matrix_model_ = new MatrixRuleModel(this);
    matrix_list_ = new MatrixRuleList(this);
    matrix_list_->setModel(matrix_model_);
    matrix_list_->setItemDelegate(new MatrixRuleDelegate(
        [this](const migration::MoveRule& rule) {
            context_.open_external_link(QString::fromStdString(
                migration::documentation_url(rule, docs_base_.toStdString())));
        },
        matrix_list_));
    col->addWidget(matrix_list_);
    empty_ = new EmptyState("No matching rules",
                            "Try a different search term or clear the filters.", this);
    empty_->hide();
    col->addWidget(empty_);
    show_all_ = style::make_button("", "outline", this);
    show_all_->hide();
    connect(show_all_, &QPushButton::clicked, this, [this] {
        expanded_ = true;
        apply_filter();
    });
    col->addWidget(show_all_, 0, Qt::AlignHCenter);
    col->addStretch(1);
    // Must stay last, because it uses the chips, both lists, the empty state and the show-all
    // button created above.
    apply_filter();
}

QPushButton* MoveRulesScreen::add_chip(const QString& label, QWidget* parent) {
    auto* button = style::make_button(label, "outline", parent);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void MoveRulesScreen::update_chips() {
    auto mark = [](QPushButton* b, bool on) {
        const char* variant = on ? "primary" : "outline";
        // Both checks are needed. A click has already flipped the checked state of a checkable
        // button before its handler runs, so the state can match while the variant is still the
        // old one. Clicking the empty-value chip while it is on unchecks it, and this puts the
        // check back. Buttons that already agree are not restyled.
        if (b->isChecked() == on && b->property("variant").toString() == variant) return;
        b->setChecked(on);
        style::set_variant(b, variant);
    };
    for (auto& [button, value] : class_chips_)
        mark(button, value.empty() ? !filter_.classification : filter_.classification == value);
    for (auto& [button, value] : source_chips_)
        mark(button, filter_.source == value);
}

// Returns the card for a curated position, building it on first use. The position must be below
// cards_.size().
QWidget* MoveRulesScreen::card_at(std::size_t position) {
    if (cards_[position]) return cards_[position];
    const migration::MoveRule& rule = *catalogue_.rules()[position];
    const QString url =
        QString::fromStdString(migration::documentation_url(rule, docs_base_.toStdString()));
    QWidget* card = make_curated_rule_card(
        rule, url, [this](const QString& u) { context_.open_external_link(u); }, this);
    // The layout holds the built cards in display order.
    int at = 0;
    // Counts the cards already built for earlier positions. With cards at 1 and 4, asking for 3
    // gives index 1, which lands between them. This holds because list_ contains nothing but these
    // cards.
    for (std::size_t p = 0; p < position; ++p)
        at += cards_[p] ? 1 : 0;
    // An explicit hide keeps the layout from showing the new card by itself; apply_filter() shows
    // it.
    card->hide();
    list_->insertWidget(at, card);
    cards_[position] = card;
    return card;
}

// Brings the whole page in line with filter_ and expanded_. Call it after changing either one.
void MoveRulesScreen::apply_filter() {
    const auto matches = migration::search_rules(catalogue_, filter_);
    // Unless expanded, the list is cut at kRulesShownFirst. If the cut were 50 and 70 rules
    // matched, the button would read "Show all 70 matches (20 more)".
    const std::size_t shown =
        expanded_ ? matches.size() : std::min(matches.size(), migration::kRulesShownFirst);
    std::vector<std::size_t> curated;
    std::vector<const migration::MoveRule*> matrix;
    for (std::size_t i = 0; i < shown; ++i) {
        const std::size_t position = position_of_.at(matches[i]);
        if (position < cards_.size())
            curated.push_back(position);
        else
            matrix.push_back(matches[i]);
    }

    // Holds back repainting while cards are hidden, built and shown, so the half-changed page is
    // not drawn.
    setUpdatesEnabled(false);
    std::vector<bool> keep(cards_.size(), false);
    for (std::size_t p : curated)
        keep[p] = true;
    // Compares the previous selection with the new one, so cards that stay are not hidden and
    // shown again. It has to run before visible_ is replaced. Positions in visible_ already have a
    // card, since they went through card_at().
    for (std::size_t p : visible_)
        if (!keep[p]) cards_[p]->hide();
    for (std::size_t p : curated)
        card_at(p)->show();
    visible_ = std::move(curated);
    // Tests for emptiness before the next line moves the vector away.
    matrix_list_->setVisible(!matrix.empty());
    matrix_model_->set_rules(std::move(matrix));
    matrix_list_->fit();
    update_chips();
    empty_->setVisible(matches.empty());
    show_all_->setVisible(matches.size() > shown);
    if (matches.size() > shown)
        show_all_->setText(QString("Show all %1 matches (%2 more)")
                               .arg(matches.size())
                               .arg(matches.size() - shown));
    setUpdatesEnabled(true);
}

QStringList MoveRulesScreen::chip_labels() const {
    QStringList out;
    for (const auto& [button, value] : class_chips_)
        out << button->text();
    for (const auto& [button, value] : source_chips_)
        out << button->text();
    return out;
}

// Goes through the button's own click, so the filter changes just as it does for a user.
// Classification chips are searched first and win if a source chip has the same label. Returns
// false when no label matches.
bool MoveRulesScreen::click_chip(const QString& label) {
    for (const auto* chips : {&class_chips_, &source_chips_})
        for (const auto& [button, value] : *chips)
            if (button->text() == label) {
                button->click();
                return true;
            }
    return false;
}

// Curated types come first, in search result order, although the cards on the page stand in
// catalogue order. Matches beyond the cut are not included.
QStringList MoveRulesScreen::shown_types() const {
    QStringList out;
    for (std::size_t p : visible_)
        out << QString::fromStdString(catalogue_.rules()[p]->azure_type);
    for (const auto* rule : matrix_model_->rules())
        out << QString::fromStdString(rule->azure_type);
    return out;
}

} // namespace vantrel::ui
