// Installs a package into a bundle folder as the program does, in a process of its own,
// so tests can kill it at any moment or cap the size of the files it may write (a full
// disk). Usage: update_install_helper PACKAGE ROOT [MAX_FILE_BYTES]
#include "host/commands/updater/bundle_install.h"

#include <sys/resource.h>

#include <csignal>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: update_install_helper PACKAGE ROOT [MAX_FILE_BYTES]\n";
        return 2;
    }
    if (argc > 3) {
        // Past the limit a write fails with EFBIG, as it would with ENOSPC on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlim_t limit = std::stoull(argv[3]);
        const rlimit r{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &r) != 0) return 2;
    }
    try {
        vantrel::host::updater::install_bundle(argv[1], {argv[2]});
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    return 0;
}
