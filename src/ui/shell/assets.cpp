#include "ui/shell/assets.h"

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
}

} // namespace vantrel::ui
