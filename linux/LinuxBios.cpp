/*
 * Writes the warm-boot word only on legacy boot and records that it did so. The restart syncs and
 * reboots, then faults on a refusal or ends the run.
 */
#include "linux/LinuxBios.h"

#include <cstring>

#include "host/RunEnd.h"

namespace linuxpc {

void LinuxBios::SetWarmBootFlag(uint16_t value) {
    if (uefi_) return;
    physical_.Write(kWarmBootAddress, 2, value);
    warmBootWritten_ = true;
}

void LinuxBios::Restart() {
    kernel_.Sync();
    int error = kernel_.Reboot();
    if (error != 0) host::RaiseFault(std::string("reboot: ") + std::strerror(error));
    throw host::RunEnd{host::EndKind::Restart, 0, "reboot"};
}

} // namespace linuxpc
