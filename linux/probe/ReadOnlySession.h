#pragma once
// The read-only session of probe and capture: while it lives, the platform
// services are the PC's with the machine behind a ReadOnlyMachine and no
// variable transport. However the session ends (return, exception, a
// signal that stopped it at a port access), its end puts back the index
// registers the guard saw written and the services that were installed
// before. The tool's hardware object is made inside it (ToolHardware).
#include "linux/LinuxPc.h"
#include "linux/probe/ReadOnlyMachine.h"
#include "platform/Platform.h"

namespace linuxpc {

class ReadOnlySession {
public:
    explicit ReadOnlySession(LinuxPc& pc);
    ~ReadOnlySession();
    ReadOnlySession(const ReadOnlySession&) = delete;
    ReadOnlySession& operator=(const ReadOnlySession&) = delete;

    ReadOnlyMachine& Guard() { return guard_; }

private:
    ReadOnlyMachine guard_;
    platform::Services before_;
};

} // namespace linuxpc
