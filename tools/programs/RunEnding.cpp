/*
 * Reports staged files that another program replaced, and names the ways a run ends.
 */
#include "RunEnding.h"

#include <iostream>

#include "host/ShownText.h"

namespace programs {

int SayReplacedFiles(const char* program, const std::vector<std::string>& replaced, int status) {
    for (const std::string& path : replaced) {
        std::cerr << host::MessageLine(program, path + " was replaced or removed by another program after this run "
                                                       "wrote it");
        // Only a success is changed: status 1 stays 1, while 0 becomes kReplacedStatus. Each path
        // still gets its own line.
        if (status == 0) status = kReplacedStatus;
    }
    return status;
}

const char* EndedName(host::EndKind ended) {
    switch (ended) {
    case host::EndKind::Exit: return "exit";
    case host::EndKind::Restart: return "restart";
    case host::EndKind::Fault: return "fault";
    case host::EndKind::Interrupted: return "interrupted";
    }
    // Reached only for a value outside the four named kinds.
    return "fault";
}

} // namespace programs
