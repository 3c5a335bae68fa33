#include "app/startup.h"

#include <unistd.h>

#include <iostream>

int main(int argc, char** argv) {
    const int status = vantrel::app::run(argc, argv);
    const std::string program = vantrel::app::restart_program();
    if (program.empty()) return status;
    // Everything is closed by now (database, keychain, windows): start again in place.
    execv(program.c_str(), argv);
    std::cerr << "Vantrel could not restart: " << program << std::endl;
    return 1;
}
