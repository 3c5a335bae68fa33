#include "ui/shell/assets.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QtGlobal>

static void init_resources() {
    Q_INIT_RESOURCE(vantrel);
}

namespace vantrel::ui {

void load_assets() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    init_resources(); // the resources live in a static library: pull them in explicitly
    for (const char* file : {":/fonts/inter/Inter-Regular.ttf", ":/fonts/inter/Inter-Medium.ttf",
                             ":/fonts/inter/Inter-SemiBold.ttf", ":/fonts/inter/Inter-Bold.ttf"})
        QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    // The application font rather than a style sheet rule: a rule for every widget makes
    // each new widget resolve its font again, which dominates building a screen.
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(14);
    font.setHintingPreference(QFont::PreferNoHinting);
    QApplication::setFont(font);
}

} // namespace vantrel::ui
