#include "linux/probe/UpperCmosBank.h"

#include <initializer_list>

#include "hw/HardwareAccess.h"

namespace linuxpc {

namespace {

bool BankAnswers(HardwareAccess& hw, uint8_t indexPort) {
    for (uint8_t reg : {0x80, 0x90, 0xA0, 0xC0, 0xF0}) {
        if (hw.IndexRead8(indexPort, static_cast<uint8_t>(indexPort + 1), reg) != 0xFF) return true;
    }
    return false;
}

} // namespace

uint8_t UpperCmosBank(HardwareAccess& hw) {
    for (uint8_t indexPort : {0x72, 0x74}) {
        if (BankAnswers(hw, indexPort)) return indexPort;
    }
    return 0;
}

} // namespace linuxpc
