#include "linux/probe/ReadOnlySession.h"

#include "base/Create.h"
#include "hw/HardwareAccess.h"

namespace linuxpc {

ReadOnlySession::ReadOnlySession(LinuxPc& pc)
    : guard_(pc.Machine()), before_(platform::Current()), hardwareBefore_(TheHardware) {
    platform::Services services = pc.Services();
    services.machine = &guard_;
    services.variables = nullptr;
    platform::Install(services);
}

ReadOnlySession::~ReadOnlySession() {
    if (TheHardware != hardwareBefore_) Destroy(TheHardware);
    TheHardware = hardwareBefore_;
    guard_.RestoreIndexes();
    platform::Install(before_);
}

} // namespace linuxpc
