#pragma once
// The host's standard input and output as the backends use them:
// standard output carries DOS handle 1 and the screen (when it is a
// terminal); standard input answers "pause". Tests inject string streams.
#include <iostream>

namespace host {

struct HostConsole {
    std::ostream* out = &std::cout;
    std::istream* in = &std::cin;
    bool outIsTerminal = false;
    bool inIsTerminal = false;

    // The process's own standard streams, with their terminal state.
    static HostConsole Process();
};

} // namespace host
