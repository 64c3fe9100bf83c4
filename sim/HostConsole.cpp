/*
 * Records whether standard output and standard input are terminals, as isatty reports.
 */
#include "sim/HostConsole.h"

#include <unistd.h>

namespace sim {

HostConsole HostConsole::Process() {
    HostConsole console;
    console.outIsTerminal = isatty(STDOUT_FILENO) == 1;
    console.inIsTerminal = isatty(STDIN_FILENO) == 1;
    return console;
}

} // namespace sim
