#include "hw/HardwareAccess.h"
#include "platform/Platform.h"

namespace {

constexpr uint16_t SystemControlPort = 0x61;
constexpr uint8_t RefreshToggle = 0x10;
// The toggle changes about every 15 microseconds; this many reads without a
// change means it has stopped.
constexpr uint32_t ToggleReadLimit = 65536;

} // namespace

// The BIOS gives back AL only; AH is reported as 0.
uint16_t HardwareAccess::StoreKeystroke(uint16_t key) {
    return platform::Current().bios->StoreKeystroke(static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key));
}

bool HardwareAccess::WaitRefreshTicks(uint16_t count) {
    uint8_t last = InPort8(SystemControlPort) & RefreshToggle;
    for (uint16_t tick = 0; tick < count; ++tick) {
        uint32_t reads = 0;
        uint8_t now;
        do {
            if (reads++ == ToggleReadLimit) return false;
            now = InPort8(SystemControlPort) & RefreshToggle;
        } while (now == last);
        last = now;
    }
    return true;
}
