/*
 * Makes two process-wide set-up calls, then returns runProgram's result as the exit status.
 */
#include "app/program.h"
#include "data/driver_messages.h"
#include "platform/process_setup.h"

int main(int argc, char** argv) {
    korvel::prepareProcess();
    korvel::keepDriverWarningsOffStandardError();
    return korvel::runProgram(argc, argv);
}
