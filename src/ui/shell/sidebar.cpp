/*
 * Builds the left column and keeps it in step with the window's address and the theme. A
 * navigation click only emits navigate; the new address comes back through set_address(), which
 * rebuilds the buttons when the project changes and then marks the active ones. items_ pairs each
 * navigation item of the current mode with its button for the marking and the label lookups, while
 * Settings is kept apart and handled by name. The project's name is read through the context, and
 * name_read_ numbers those reads so that an outdated answer can be told.
 */
#include "ui/shell/sidebar.h"

#include "ui/shell/jobs_indicator.h"
#include "ui/shell/nav_icons.h"
#include "ui/widgets/layouts.h"

#include "ui/shell/app_context.h"
#include "ui/shell/theme.h"
#include "ui/widgets/style.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace vantrel::ui {

namespace {

constexpr int kWidth = 256; // 16 rem

// The logo drawn at the screen's pixel density, so it stays sharp on HiDPI screens.
class Logo : public QWidget {
public:
    explicit Logo(QWidget* parent) : QWidget(parent), svg_(QStringLiteral(":/images/logo.svg")) {
        setFixedSize(34, 34);
        setAccessibleName("Vantrel logo");
        setToolTip("Vantrel logo");
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        svg_.render(&p, QRectF(rect()));
    }

private:
    QSvgRenderer svg_;
};

// A left arrow drawn at twice the size, sharp on HiDPI screens; grey reads in both themes.
QIcon back_arrow() {
    // 32 device pixels at ratio 2 make a 16 by 16 drawing area, so the coordinates below run from
    // 0 to 16.
    QPixmap pm(32, 32);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor("#8391a7"), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(3, 8), QPointF(13, 8));
    p.drawPolyline(QPolygonF({QPointF(7, 4), QPointF(3, 8), QPointF(7, 12)}));
    return QIcon(pm);
}

} // namespace

Sidebar::Sidebar(AppContext& context, Theme& theme, QWidget* parent)
    : QWidget(parent), context_(context), theme_(theme) {
    setObjectName("sidebar");
    // Without this attribute a QWidget subclass does not paint the background its style sheet
    // gives it.
    setAttribute(Qt::WA_StyledBackground);
    setFixedWidth(kWidth);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(14, 18, 14, 14);
    col->setSpacing(4);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new Logo(this));
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    auto* product = style::make_label("Vantrel", "heading", this);
    names->addWidget(product);
    names->addWidget(style::make_label("Azure assessment", "small", this));
    header->addLayout(names, 1);
    col->addLayout(header);
    col->addSpacing(14);

    // Only the widgets of the current mode live in this host, so rebuild() can empty its layout
    // and leave the header and footer alone.
    nav_host_ = new QWidget(this);
    nav_ = new QVBoxLayout(nav_host_);
    nav_->setContentsMargins(0, 0, 0, 0);
    nav_->setSpacing(2);
    col->addWidget(nav_host_);
    col->addStretch(1);

    jobs_ = new JobsIndicator(context_.jobs(), this);
    col->addWidget(jobs_);
    settings_ = make_nav_button({"", "Settings", "/settings"});
    col->addWidget(settings_);
    col->addSpacing(8);

    auto* control = new QWidget(this);
    control->setObjectName("themeControl");
    control->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(control);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(2);
    auto* group = new QButtonGroup(this);
    const std::pair<const char*, ThemePreference> kChoices[] = {
        {"Light", ThemePreference::Light},
        {"Dark", ThemePreference::Dark},
        {"System", ThemePreference::System}};
    // theme_buttons_ is filled in this order, and sync_theme_buttons() finds the buttons by the
    // same index.
    for (const auto& [label, preference] : kChoices) {
        auto* b = new QPushButton(label, control);
        b->setCheckable(true);
        b->setProperty("themeButton", true);
        b->setAccessibleName(QStringLiteral("%1 theme").arg(label));
        b->setCursor(Qt::PointingHandCursor);
        group->addButton(b);
        row->addWidget(b, 1);
        theme_buttons_.push_back(b);
        connect(b, &QPushButton::clicked, this,
                [this, p = preference] { theme_.set_preference(p); });
    }
    col->addWidget(control);
    col->addSpacing(8);
    auto* note =
        style::make_label(QStringLiteral("Local-first \u00b7 data stays on device"), "small", this);
    note->setAlignment(Qt::AlignCenter);
    col->addWidget(note);

    connect(&theme_, &Theme::changed, this, &Sidebar::sync_theme_buttons);
    // The icons are drawn in a theme colour, which a new style sheet does not change, so they are
    // made again.
    connect(&theme_, &Theme::changed, this, &Sidebar::refresh_active);
    sync_theme_buttons();
    rebuild();
    refresh_active();
}

QPushButton* Sidebar::make_nav_button(const NavItem& item) {
    auto* b = new QPushButton(item.label, this);
    b->setProperty("nav", true);
    b->setCursor(Qt::PointingHandCursor);
    connect(b, &QPushButton::clicked, this,
            [this, address = item.address] { emit navigate(address); });
    return b;
}

void Sidebar::set_address(const QString& address) {
    address_ = address;
    const QString id = project_id_from_address(address);
    // Moving from /projects/abc to /projects/abc/resources keeps the id, so the buttons and the
    // name already read stay and only the marking is refreshed.
    if (id != project_id_) {
        project_id_ = id;
        rebuild();
        if (!id.isEmpty())
            read_project_name();
        else
            ++name_read_; // leaving project mode forgets the name and any read in flight
    }
    refresh_active();
}

// items_ and project_box_ point at widgets inside nav_, so both are reset with it and no stale
// pointer is left for the lookups or a late name read.
void Sidebar::rebuild() {
    items_.clear();
    clear_layout(nav_);
    project_box_ = nullptr;

    std::vector<NavItem> items;
    if (project_mode()) {
        // This button is not put in items_, so it is not marked active and item_labels() leaves it
        // out.
        auto* all = style::make_button(QStringLiteral("All projects"), "ghost", nav_host_);
        all->setIcon(back_arrow());
        all->setProperty("nav", true);
        connect(all, &QPushButton::clicked, this, [this] { emit navigate("/projects"); });
        nav_->addWidget(all);
        project_box_ = style::make_label("Project", "projectBox", nav_host_);
        project_box_->setWordWrap(true);
        nav_->addWidget(project_box_);
        nav_->addSpacing(6);
        items = project_navigation(project_id_);
    } else {
        items = global_navigation();
    }
    QString section;
    for (const auto& item : items) {
        // A heading is added where the section name changes, so items of one section must be
        // adjacent: A, A, B gives two headings, but A, B, A gives three.
        if (item.section != section && !item.section.isEmpty()) {
            nav_->addWidget(style::make_label(item.section.toUpper(), "sectionLabel", nav_host_));
        }
        section = item.section;
        auto* b = make_nav_button(item);
        b->setParent(nav_host_);
        nav_->addWidget(b);
        items_.emplace_back(item, b);
    }
}

void Sidebar::refresh_active() {
    // Icons take the colour of their item's text: primary when active, muted otherwise.
    const auto mark = [this](QPushButton* button, const QString& label, bool active) {
        // Style sheet rules that select on a property are not evaluated again when it changes,
        // hence the repolish. The icon is set regardless, since the theme may have changed while
        // the state did not.
        if (button->property("active").toBool() != active) {
            button->setProperty("active", active);
            style::repolish(button);
        }
        const Colours& c = theme_.colours();
        button->setIcon(nav_icon(label, active ? c.primary : c.muted));
    };
    for (auto& [item, button] : items_)
        mark(button, item.label, is_active(item, address_));
    mark(settings_, "Settings", is_active({"", "Settings", "/settings"}, address_));
}

void Sidebar::read_project_name() {
    // If the user moves from project abc to def, abc's read may have number 1 and def's number 2;
    // abc's answer then finds name_read_ at 2 and is dropped.
    const std::uint64_t read = ++name_read_;
    const std::string id = project_id_.toStdString();
    context_.run<std::optional<std::string>>(
        this,
        [id](store::Store& s) -> std::optional<std::string> {
            auto p = s.find_project(id);
            return p ? std::optional<std::string>(p->name) : std::nullopt;
        },
        [this, read](Outcome<std::optional<std::string>> outcome) {
            // A failed read or a missing project leaves "Project"; a late read is ignored.
            if (read != name_read_ || !project_box_) return;
            // There are two levels here: the outcome says whether the read worked, the inner
            // optional whether the project was found.
            if (outcome.ok() && outcome.value->has_value())
                project_box_->setText(QString::fromStdString(**outcome.value));
        });
}

void Sidebar::sync_theme_buttons() {
    const int selected = static_cast<int>(theme_.preference());
    const ThemePreference order[] = {ThemePreference::Light, ThemePreference::Dark,
                                     ThemePreference::System};
    // An exclusive group ignores unchecking its checked button, and checking another one clears
    // it, so the loop ends with just the selected button on. setChecked() does not emit clicked,
    // so no preference is set from here.
    for (int i = 0; i < 3; ++i)
        theme_buttons_[i]->setChecked(static_cast<int>(order[i]) == selected);
}

QString Sidebar::project_name() const {
    return project_box_ ? project_box_->text() : QString();
}

QStringList Sidebar::item_labels() const {
    QStringList out;
    for (const auto& [item, button] : items_)
        out << item.label;
    return out;
}

QStringList Sidebar::active_labels() const {
    QStringList out;
    for (const auto& [item, button] : items_)
        if (button->property("active").toBool()) out << item.label;
    if (settings_->property("active").toBool()) out << "Settings";
    return out;
}

// Labels are looked up in the current mode, so an item found only in the other mode gives null.
QPushButton* Sidebar::item_button(const QString& label) const {
    if (label == "Settings") return settings_;
    for (const auto& [item, button] : items_)
        if (item.label == label) return button;
    return nullptr;
}

QPushButton* Sidebar::theme_button(const QString& label) const {
    for (auto* b : theme_buttons_)
        if (b->text() == label) return b;
    return nullptr;
}

} // namespace vantrel::ui
