/*
 * Gives port I/O through the current platform's Machine: single reads and writes of 8, 16 or 32
 * bits, and byte-wide block transfers over consecutive ports. Positions named in a skip list are
 * not touched: a skipped read puts 0 in the buffer, and a skipped write sends nothing. The range
 * forms without a skip list pass an empty list, and the page forms fix the count at 256.
 */
#include "hw/HardwareAccess.h"
#include "hw/SkipList.h"
#include "platform/Platform.h"

namespace {

// Looked up on every call, so each access goes to the machine that is current at that moment.
platform::Machine& M() { return *platform::Current().machine; }

} // namespace

uint8_t HardwareAccess::InPort8(uint16_t port) { return M().In8(port); }
uint16_t HardwareAccess::InPort16(uint16_t port) { return M().In16(port); }
uint32_t HardwareAccess::InPort32(uint16_t port) { return M().In32(port); }
void HardwareAccess::OutPort8(uint16_t port, uint8_t value) { M().Out8(port, value); }
void HardwareAccess::OutPort16(uint16_t port, uint16_t value) { M().Out16(port, value); }
void HardwareAccess::OutPort32(uint16_t port, uint32_t value) { M().Out32(port, value); }

void HardwareAccess::InPortRange(uint16_t first, uint8_t* buffer, uint32_t count) {
    InPortRangeSkip(first, buffer, count, 0, nullptr);
}

void HardwareAccess::InPortRangeSkip(uint16_t first, uint8_t* buffer, uint32_t count, uint16_t skipCount,
                                     const uint16_t* skipList) {
    for (uint32_t k = 0; k < count; ++k) {
        // Skip lists hold positions relative to first, not port numbers: with first 70h and the
        // list {1}, port 71h is skipped. Both the position and the port are cut to 16 bits.
        const uint16_t position = static_cast<uint16_t>(k);
        buffer[k] = InSkipList(position, skipCount, skipList) ? 0 : InPort8(static_cast<uint16_t>(first + position));
    }
}

void HardwareAccess::InPortPage(uint16_t first, uint8_t* buffer) { InPortRange(first, buffer, 256); }

void HardwareAccess::InPortPageSkip(uint16_t first, uint8_t* buffer, uint16_t skipCount, const uint16_t* skipList) {
    InPortRangeSkip(first, buffer, 256, skipCount, skipList);
}

void HardwareAccess::OutPortRange(uint16_t first, const uint8_t* buffer, uint32_t count) {
    OutPortRangeSkip(first, buffer, count, 0, nullptr);
}

void HardwareAccess::OutPortRangeSkip(uint16_t first, const uint8_t* buffer, uint32_t count, uint16_t skipCount,
                                      const uint16_t* skipList) {
    for (uint32_t k = 0; k < count; ++k) {
        const uint16_t position = static_cast<uint16_t>(k);
        if (!InSkipList(position, skipCount, skipList)) OutPort8(static_cast<uint16_t>(first + position), buffer[k]);
    }
}

void HardwareAccess::OutPortPage(uint16_t first, const uint8_t* buffer) { OutPortRange(first, buffer, 256); }

void HardwareAccess::OutPortPageSkip(uint16_t first, const uint8_t* buffer, uint16_t skipCount,
                                     const uint16_t* skipList) {
    OutPortRangeSkip(first, buffer, 256, skipCount, skipList);
}
