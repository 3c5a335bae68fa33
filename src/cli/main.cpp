// vantrel-cli: the headless front door over the same core as the desktop program.
#include "cli/command.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <iostream>
#include <memory>
#include <string_view>

namespace {

void quiet_qt_messages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << message.toStdString() << '\n';
}

} // namespace

int main(int argc, char** argv) {
    // The keychain layer delivers its answers through the Qt event loop. Diagram exports
    // paint text and icons, which needs a GUI application; without a display it runs on the
    // offscreen platform.
    bool paints = false;
    for (int i = 1; i < argc; ++i)
        paints = paints || std::string_view(argv[i]) == "topology";
    if (paints && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform's notes (a missing runtime directory, font fallbacks) would mix with the
    // one error text this program writes to stderr; only Qt's own failures pass.
    if (paints) qInstallMessageHandler(quiet_qt_messages);
    std::unique_ptr<QCoreApplication> app = paints ? std::make_unique<QGuiApplication>(argc, argv)
                                                   : std::make_unique<QCoreApplication>(argc, argv);
    return vantrel::cli::run(argc, argv);
}
