#pragma once
// What the BIOS gives the program: INT 16h function 05h, the warm-boot flag
// word at 0040:0072 and the jump to FFFF:0000.
#include "platform/Bios.h"

namespace dos {

class DosBios : public platform::Bios {
public:
    uint8_t StoreKeystroke(uint8_t scanCode, uint8_t character) override;
    void SetWarmBootFlag(uint16_t value) override;
    [[noreturn]] void Restart() override;
};

} // namespace dos
