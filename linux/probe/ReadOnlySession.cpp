#include "linux/probe/ReadOnlySession.h"

namespace linuxpc {

ReadOnlySession::ReadOnlySession(LinuxPc& pc) : guard_(pc.Machine()), before_(platform::Current()) {
    platform::Services services = pc.Services();
    services.machine = &guard_;
    services.variables = nullptr;
    platform::Install(services);
}

ReadOnlySession::~ReadOnlySession() {
    guard_.RestoreIndexes();
    platform::Install(before_);
}

} // namespace linuxpc
