// vantrel-cli: the headless front door over the same core as the desktop program.
#include "cli/command.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    // The keychain layer delivers its answers through the Qt event loop.
    QCoreApplication app(argc, argv);
    return vantrel::cli::run(argc, argv);
}
