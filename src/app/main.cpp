/*
 * Hands the command line to run_and_restart and returns its status.
 */
#include "app/startup.h"

int main(int argc, char** argv) {
    return vantrel::app::run_and_restart(argc, argv);
}
