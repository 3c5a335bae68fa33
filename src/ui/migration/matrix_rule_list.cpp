/*
 * Shows move rules as painted rows, each with one clickable link. The model holds plain pointers
 * to the rules, and the delegate asks it for the rule of a row both when painting and when
 * handling a click. Painting runs from the right edge leftwards and gives the type name whatever
 * width is left. The list does not scroll by itself but takes the height of all its rows, so fit()
 * has to follow each set_rules().
 */
#include "ui/migration/matrix_rule_list.h"

#include "core/migration/classification.h"
#include "ui/migration/migration_badges.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>

namespace vantrel::ui {

namespace {

QString q(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

const QString kLearn = QStringLiteral("Microsoft Learn");

// Both link_rect() and paint() use this font. If they differed, the measured click area would no
// longer match the drawn text.
QFont link_font(const QFont& base) {
    QFont font = base;
    font.setWeight(QFont::DemiBold);
    return font;
}

// Draws a rounded pill with its text from the right edge leftwards; returns its left.
int pill_before(QPainter* p, int right, int centre_y, const QString& text, const QColor& colour,
                const QColor& text_colour) {
    const QFontMetrics fm(p->font());
    // The 16 leaves 8 pixels on each side of the text. With right = 500 and a text 50 pixels wide,
    // the pill is 66 wide and starts at 434, which is also the value returned.
    const int width = fm.horizontalAdvance(text) + 16;
    const QRect pill(right - width, centre_y - fm.height() / 2 - 2, width, fm.height() + 4);
    QColor fill = colour;
    // An alpha of 45 out of 255 gives a light tint, over which the text stays readable.
    fill.setAlpha(45);
    p->setPen(Qt::NoPen);
    p->setBrush(fill);
    p->drawRoundedRect(pill, 6, 6);
    p->setPen(text_colour);
    p->drawText(pill, Qt::AlignCenter, text);
    return pill.left();
}

int text_before(QPainter* p, int right, const QRect& row, const QString& text,
                const QColor& colour) {
    const QFontMetrics fm(p->font());
    const int width = fm.horizontalAdvance(text);
    p->setPen(colour);
    p->drawText(QRect(right - width, row.top(), width, row.height()), Qt::AlignVCenter, text);
    // Like pill_before(), this returns the left edge of what was drawn, so the caller can chain
    // the pieces by subtracting a gap.
    return right - width;
}

} // namespace

// The pointers are kept without ownership, so the rules have to stay alive for as long as the
// model lists them.
void MatrixRuleModel::set_rules(std::vector<const migration::MoveRule*> rules) {
    beginResetModel();
    rules_ = std::move(rules);
    endResetModel();
}

const migration::MoveRule* MatrixRuleModel::rule_at(int row) const {
    // An invalid index has row -1 and so yields null here, which is why data() and the delegate
    // test the rule and not the index.
    return row >= 0 && row < rowCount() ? rules_[static_cast<std::size_t>(row)] : nullptr;
}

int MatrixRuleModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rules_.size());
}

QVariant MatrixRuleModel::data(const QModelIndex& index, int role) const {
    const auto* rule = rule_at(index.row());
    if (!rule) return {};
    if (role == Qt::DisplayRole) return q(rule->azure_type);
    if (role == Qt::ToolTipRole) return q(rule->display_name);
    return {};
}

MatrixRuleDelegate::MatrixRuleDelegate(std::function<void(const migration::MoveRule&)> open,
                                       QObject* parent)
    : QStyledItemDelegate(parent), open_(std::move(open)) {}

QRect MatrixRuleDelegate::link_rect(const QStyleOptionViewItem& option) {
    const QFontMetrics fm(link_font(option.font));
    const int width = fm.horizontalAdvance(kLearn);
    // QRect::right() is left + width - 1. For a row at 0 that is 600 wide, a 90 pixel link starts
    // at 599 - 12 - 90 = 497. The rectangle spans the full row height, so a click above or below
    // the letters counts too.
    return QRect(option.rect.right() - 12 - width, option.rect.top(), width, option.rect.height());
}

void MatrixRuleDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    // The cast works only when the view shows a MatrixRuleModel directly. With a proxy model in
    // between, it gives null and the row stays blank.
    const auto* model = qobject_cast<const MatrixRuleModel*>(index.model());
    const auto* rule = model ? model->rule_at(index.row()) : nullptr;
    if (!rule) return;
    // The view passes the same painter on to other rows, so pen, brush, font and render hint are
    // put back at the end.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    const QPalette pal = QApplication::palette();
    if (option.state & QStyle::State_MouseOver) {
        QColor hover = pal.color(QPalette::Text);
        hover.setAlpha(14);
        p->setPen(Qt::NoPen);
        p->setBrush(hover);
        // Taking 2 pixels off top and bottom keeps the highlights of neighbouring rows apart.
        p->drawRoundedRect(row.adjusted(0, 2, 0, -2), 8, 8);
    }
    const QColor text = pal.color(QPalette::Text);
    const QColor muted = pal.color(QPalette::PlaceholderText);
    const int cy = row.center().y();

    // Right to left: link, resource-group badge, subscription badge, source badge.
    const QRect link = link_rect(option);
    p->setFont(link_font(option.font));
    // The application's palette: the list's own style sheet leaves its palette unthemed.
    p->setPen(QApplication::palette().color(QPalette::Link));
    p->drawText(link, Qt::AlignVCenter, kLearn);
    QFont small = option.font;
    small.setPixelSize(12);
    p->setFont(small);
    int x = link.left() - 16;
    // Each pill is drawn before its label because x moves left, which puts the label in front of
    // the pill when read. From x = 481, a 60 pixel pill starts at 421, a 90 pixel label then ends
    // at 415 and starts at 325, and the next pair ends at 311. The pairs hold pointers, so no
    // strings are copied per paint.
    for (const auto& [label, value] : {std::pair<const char*, const std::string*>{
                                           "Resource group", &rule->move_support.resource_group},
                                       {"Subscription", &rule->move_support.subscription}}) {
        const QColor colour = classification_colour(*value);
        x = pill_before(p, x, cy, q(migration::short_label(*value)), colour, text) - 6;
        x = text_before(p, x, row, label, muted) - 14;
    }
    x = pill_before(p, x, cy, "Microsoft matrix", muted, text) - 12;

    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    p->setFont(fixed);
    p->setPen(text);
    // On a narrow row the badges can use up all the space. The lower bound of 0 keeps the width
    // from going negative, and the type name is elided to what remains.
    const QRect type_rect(row.left() + 12, row.top(), std::max(0, x - row.left() - 12),
                          row.height());
    p->drawText(
        type_rect, Qt::AlignVCenter,
        QFontMetrics(fixed).elidedText(q(rule->azure_type), Qt::ElideRight, type_rect.width()));
    p->restore();
}

QSize MatrixRuleDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return QSize(600, kRowHeight);
}

bool MatrixRuleDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Only a left-button release inside the link opens the rule. Everything else goes on to the
    // base class, while a handled click returns true to mark the event as consumed.
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const auto* rules = qobject_cast<MatrixRuleModel*>(model);
        const auto* rule = rules ? rules->rule_at(index.row()) : nullptr;
        if (rule && mouse->button() == Qt::LeftButton &&
            link_rect(option).contains(mouse->position().toPoint())) {
            open_(*rule);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

MatrixRuleList::MatrixRuleList(QWidget* parent) : QListView(parent) {
    // Lets the view measure one row and use that size for all, which is valid because the
    // delegate's size hint is constant.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    setStyleSheet("QListView { background: transparent; border: none; }");
}

QSize MatrixRuleList::sizeHint() const {
    // Without a model the height is 0. With 25 rows of 40 pixels it is 1000.
    const int rows = model() ? model()->rowCount() : 0;
    return QSize(400, rows * MatrixRuleDelegate::kRowHeight);
}

void MatrixRuleList::fit() {
    // A fixed height does not follow the model. After a change of rows without this call, the list
    // would cut rows off or leave empty space below them.
    setFixedHeight(sizeHint().height());
    updateGeometry();
}

} // namespace vantrel::ui
