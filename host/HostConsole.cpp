/*
 * Builds the console for the process's own streams, noting whether each one is a terminal.
 */
#include "host/HostConsole.h"

#include <unistd.h>

namespace host {

HostConsole HostConsole::Process() {
    HostConsole console;
    console.outIsTerminal = isatty(STDOUT_FILENO) == 1;
    console.inIsTerminal = isatty(STDIN_FILENO) == 1;
    return console;
}

} // namespace host
