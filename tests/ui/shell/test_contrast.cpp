// Every screen of the route table, in both themes: the colours text is drawn in against what
// lies behind it reach 4.5:1 (WCAG AA). Colours come from the widgets' effective palettes,
// which the style sheet sets when it polishes them; where text is drawn by a style
// sub-control (tabs, header sections) no palette says which colour it takes, so those are
// read from the rendered screen instead.
#include "core/store/demo_seed.h"
#include "ui/ui_harness.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

double channel(int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c) {
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `top` over `under`, for translucent fills.
QColor over(const QColor& top, const QColor& under) {
    const double a = top.alphaF();
    return QColor::fromRgbF(static_cast<float>(top.redF() * a + under.redF() * (1 - a)),
                            static_cast<float>(top.greenF() * a + under.greenF() * (1 - a)),
                            static_cast<float>(top.blueF() * a + under.blueF() * (1 - a)));
}

// A widget whose background role is NoRole (a scroll area's viewport) fills nothing, whatever
// its palette holds.
bool paints_background(const QWidget* w) {
    if (w->backgroundRole() == QPalette::NoRole) return false;
    return w->isWindow() || w->autoFillBackground() || w->testAttribute(Qt::WA_StyledBackground);
}

// The colour behind `w`: the first widget from `w` up that fills its background, with
// translucent fills laid over what is below them.
QColor background_of(const QWidget* w) {
    std::vector<QColor> layers;
    for (const QWidget* at = w; at; at = at->parentWidget()) {
        if (!paints_background(at)) continue;
        const QColor c = at->palette().color(at->backgroundRole());
        if (c.alpha() == 0) continue;
        layers.push_back(c);
        if (c.alpha() == 255) break;
    }
    QColor out = layers.empty() ? QColor(Qt::white) : layers.back();
    for (auto it = layers.rbegin() + 1; it < layers.rend(); ++it)
        out = over(*it, out);
    return out;
}

// From a widget rendered on its own (so a part scrolled out of the window counts too): the
// most frequent colour of a rectangle is its background, and the pixel farthest from it in
// contrast is the text's colour (a glyph's fully covered pixels carry it). Nothing when the
// rectangle is empty.
std::optional<std::pair<QColor, QColor>> rendered_colours(QWidget* w, const QRect& rect) {
    const QImage image = w->grab().toImage();
    std::map<QRgb, int> counts;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    if (counts.empty()) return std::nullopt;
    QRgb bg = counts.begin()->first;
    for (const auto& [rgb, n] : counts)
        if (n > counts[bg]) bg = rgb;
    QRgb fg = bg;
    for (const auto& [rgb, n] : counts)
        if (contrast(QColor(rgb), QColor(bg)) > contrast(QColor(fg), QColor(bg))) fg = rgb;
    return std::pair{QColor(fg), QColor(bg)};
}

struct Sample {
    QString what;
    QColor text, background;
    QString behind; // where the background came from, for the failure message
};

// The widgets background_of looked at, innermost first, as "class #rrggbbaa".
QString background_chain(const QWidget* w) {
    QStringList out;
    for (const QWidget* at = w; at; at = at->parentWidget()) {
        if (!paints_background(at)) continue;
        out << QString("%1 %2").arg(
            at->metaObject()->className(),
            at->palette().color(at->backgroundRole()).name(QColor::HexArgb));
    }
    return out.join(" < ");
}

QString describe(const QWidget* w, const QString& text) {
    return QString("%1 \"%2\"").arg(w->metaObject()->className(), text.left(40));
}

std::vector<Sample> samples_of(QWidget* root) {
    std::vector<Sample> out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root) || !w->isEnabled() || w->width() < 2 || w->height() < 2) continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().trimmed().isEmpty()) continue;
            out.push_back({describe(w, label->text()),
                           label->palette().color(label->foregroundRole()), background_of(label),
                           background_chain(label)});
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (button->text().trimmed().isEmpty()) continue;
            // A push button draws its own fill (the style sheet's background lands in the
            // Button role; a transparent one shows what is behind); check boxes and radio
            // buttons draw their text on their parent.
            const bool filled = qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w);
            const QColor fill = button->palette().color(QPalette::Button);
            const QColor behind = background_of(button->parentWidget());
            out.push_back({describe(w, button->text()),
                           button->palette().color(button->foregroundRole()),
                           filled && fill.alpha() > 0 ? over(fill, behind) : behind});
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            if (edit->text().isEmpty()) continue;
            out.push_back({describe(w, edit->text()), edit->palette().color(QPalette::Text),
                           edit->palette().color(QPalette::Base)});
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (const auto c = rendered_colours(tabs, tabs->tabRect(i)))
                    out.push_back({describe(w, tabs->tabText(i)), c->first, c->second});
        } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
            if (header->isHidden() || !header->model()) continue;
            for (int i = 0; i < header->count(); ++i) {
                const int at = header->sectionViewportPosition(i);
                const int size = header->sectionSize(i);
                if (header->isSectionHidden(i) || size < 4 || at < 0) continue;
                const QRect r = header->orientation() == Qt::Horizontal
                                    ? QRect(at, 0, size, header->height())
                                    : QRect(0, at, header->width(), size);
                const QString text =
                    header->model()->headerData(i, header->orientation()).toString();
                if (text.isEmpty() || at + size > header->viewport()->width()) continue;
                if (const auto c = rendered_colours(header->viewport(), r))
                    out.push_back({describe(w, text), c->first, c->second});
            }
        } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            auto* model = view->model();
            if (!model) continue;
            const int rows = std::min(model->rowCount(view->rootIndex()), 5);
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < model->columnCount(view->rootIndex()); ++c) {
                    const QModelIndex i = model->index(r, c, view->rootIndex());
                    const QString text = i.data().toString();
                    if (text.isEmpty()) continue;
                    const QVariant fg = i.data(Qt::ForegroundRole);
                    const QVariant bg = i.data(Qt::BackgroundRole);
                    out.push_back({describe(w, text),
                                   fg.isValid() ? fg.value<QBrush>().color()
                                                : view->palette().color(QPalette::Text),
                                   bg.isValid() ? bg.value<QBrush>().color()
                                                : background_of(view->viewport())});
                }
            }
        }
    }
    return out;
}

// Opens every page of every tab widget in turn, so pages behind a tab are checked too.
void for_each_tab_page(UiHarness& ui, const std::function<void(const QString&)>& check) {
    check({});
    for (auto* tabs : ui.screen()->findChildren<QTabWidget*>()) {
        if (!tabs->isVisibleTo(ui.screen())) continue;
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            ui.settle();
            check(" tab " + tabs->tabText(i));
        }
    }
}

TEST(Contrast, EveryScreenInBothThemesReachesAA) {
    for (const auto preference : {ui::ThemePreference::Light, ui::ThemePreference::Dark}) {
        UiHarness ui(preference);
        store::load_demo_data(ui.store());
        ui::RouteTable routes;
        ui::add_all_routes(routes);
        const QString theme = ui::theme_name(preference);
        for (const auto& entry : routes.entries()) {
            QString address = entry.pattern;
            address.replace("{projectId}", store::kDemoProjectId);
            if (address.contains('{')) continue;
            ui.open(address);
            ui.window().resize(1280, 800);
            ui.settle();
            for_each_tab_page(ui, [&](const QString& page) {
                for (const Sample& s : samples_of(&ui.window())) {
                    const double ratio = contrast(s.text, s.background);
                    EXPECT_GE(ratio, 4.5)
                        << theme.toStdString() << " " << address.toStdString() << page.toStdString()
                        << ": " << s.what.toStdString() << " " << s.text.name().toStdString()
                        << " on " << s.background.name().toStdString() << " ("
                        << s.behind.toStdString() << ")";
                }
            });
        }
    }
}

// The indicator of every check box and radio button on `root`, as the window shows it,
// against what lies around the button: WCAG asks 3:1 of the parts that tell a control.
void expect_visible_indicators(QWidget* window, QWidget* root, const std::string& where) {
    const QImage shot = window->grab().toImage();
    int seen = 0;
    for (auto* button : root->findChildren<QAbstractButton*>()) {
        const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
        if (!radio && !qobject_cast<QCheckBox*>(button)) continue;
        if (!button->isVisible() || !button->isEnabled()) continue;
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect local = button->style()->subElementRect(radio ? QStyle::SE_RadioButtonIndicator
                                                                  : QStyle::SE_CheckBoxIndicator,
                                                            &option, button);
        const QRect at(button->mapTo(window, local.topLeft()), local.size());
        // Around the button: the pixel just left of it, where only its parent paints.
        const QPoint outside = button->mapTo(window, QPoint(-2, button->height() / 2));
        if (!shot.rect().contains(outside) || !shot.rect().contains(at)) continue;
        const QColor around(shot.pixel(outside));
        double best = 1;
        for (int y = at.top(); y <= at.bottom(); ++y)
            for (int x = at.left(); x <= at.right(); ++x)
                best = std::max(best, contrast(QColor(shot.pixel(x, y)), around));
        EXPECT_GE(best, 3.0) << where << ": " << describe(button, button->text()).toStdString()
                             << " on " << around.name().toStdString();
        ++seen;
    }
    EXPECT_GT(seen, 0) << where << ": no check box or radio button measured";
}

// Radio buttons, check boxes and toasts in the dark theme: the indicators stand out from
// their surface, and toasts take the theme's surface with readable text on it.
TEST(Contrast, DarkIndicatorsAndToasts) {
    UiHarness ui(ui::ThemePreference::Dark);
    store::load_demo_data(ui.store());
    ui.window().resize(1280, 800);
    ui.open("/projects/" + QString(store::kDemoProjectId) + "/upload");
    auto* tabs = ui.screen()->findChild<QTabWidget*>();
    ASSERT_TRUE(tabs);
    for (int i = 0; i < tabs->count(); ++i)
        if (!tabs->widget(i)->findChildren<QRadioButton*>().isEmpty()) tabs->setCurrentIndex(i);
    ui.settle();
    expect_visible_indicators(&ui.window(), ui.screen(), "upload, radio buttons");

    ui.open("/projects");
    ASSERT_TRUE(ui.click("Duplicate"));
    for (auto* d : ui.screen()->findChildren<QDialog*>()) {
        if (!d->isVisible()) continue;
        // Checked and unchecked radio buttons of the dialog.
        expect_visible_indicators(d, d, "duplicate dialog");
        d->reject();
    }
    ui.settle();

    // An unticked check box on a dark card.
    QFrame card(&ui.window());
    card.setAttribute(Qt::WA_StyledBackground);
    card.setProperty("card", true);
    auto* box = new QCheckBox("Unticked", &card);
    box->move(20, 20);
    card.setGeometry(300, 200, 200, 80);
    card.show();
    ui.settle();
    expect_visible_indicators(&ui.window(), &card, "check box");
    card.hide();

    ui.toasts().success("Project created");
    ui.toasts().info(
        "Update available",
        {.description = "You are on 1.0.1.", .action_label = "Install", .cancel_label = "Later"});
    ui.settle();
    const QColor page = ui.window().palette().color(QPalette::Window);
    int toasts = 0;
    for (auto* toast : ui.window().findChildren<QFrame*>("toast")) {
        if (!toast->isVisible()) continue;
        ++toasts;
        const auto colours = rendered_colours(toast, toast->rect().adjusted(4, 4, -4, -4));
        ASSERT_TRUE(colours);
        const QColor surface = colours->second;
        EXPECT_LT(surface.lightness(), 80) << "toast surface " << surface.name().toStdString();
        EXPECT_LT(contrast(surface, page), 1.6) << "toast apart from the dark theme";
        for (auto* label : toast->findChildren<QLabel*>()) {
            if (label->text().isEmpty() || !label->isVisible()) continue;
            const auto c = rendered_colours(label, label->rect());
            ASSERT_TRUE(c);
            EXPECT_GE(contrast(c->first, surface), 4.5) << label->text().toStdString();
        }
        for (auto* b : toast->findChildren<QPushButton*>()) {
            if (b->text().isEmpty() || !b->isVisible()) continue;
            const auto c = rendered_colours(b, b->rect());
            ASSERT_TRUE(c);
            EXPECT_GE(contrast(c->first, c->second), 4.5) << b->text().toStdString();
        }
    }
    EXPECT_EQ(toasts, 2);
}

// The measure itself, on colours whose ratios are published.
TEST(Contrast, RatioOfKnownPairs) {
    EXPECT_NEAR(contrast(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(contrast(QColor("#777777"), Qt::white), 4.48, 0.01);
    EXPECT_NEAR(contrast(QColor("#767676"), Qt::white), 4.54, 0.01);
    EXPECT_EQ(over(QColor(0, 0, 0, 0), Qt::white), QColor(Qt::white));
}

} // namespace
