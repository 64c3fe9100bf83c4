#pragma once
// The BIOS services on Linux. The warm-boot word at 0040:0072 is written
// through /dev/mem where a BIOS data area exists (legacy boot) and skipped
// under UEFI; the restart flushes the file systems and reboots through the
// kernel. There is no keyboard service to store a keystroke in: the kernel
// owns the keyboard, so StoreKeystroke answers "buffer full" (1).
#include <cstdint>

#include "linux/Kernel.h"
#include "linux/PhysicalAccess.h"
#include "platform/Bios.h"

namespace linuxpc {

class LinuxBios : public platform::Bios {
public:
    static constexpr uint32_t kWarmBootAddress = 0x472;

    LinuxBios(PhysicalAccess& physical, Kernel& kernel, bool uefi)
        : physical_(physical), kernel_(kernel), uefi_(uefi) {}

    uint8_t StoreKeystroke(uint8_t, uint8_t) override { return 1; }
    void SetWarmBootFlag(uint16_t value) override;
    // sync, then reboot(2). Ends the run as a restart when the kernel call
    // comes back without an error (a test's kernel); a refusal is a fault.
    [[noreturn]] void Restart() override;

    bool WarmBootFlagWritten() const { return warmBootWritten_; }

private:
    PhysicalAccess& physical_;
    Kernel& kernel_;
    bool uefi_;
    bool warmBootWritten_ = false;
};

} // namespace linuxpc
