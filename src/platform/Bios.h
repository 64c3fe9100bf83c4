#pragma once
// What the BIOS gives the program: the keyboard service, the warm-boot flag
// word in its data area and the restart entry.
#include <cstdint>

namespace platform {

class Bios {
public:
    virtual ~Bios() = default;
    // INT 16h AH=05h: stores the keystroke (CH scan code, CL character) in
    // the keyboard buffer; the AL it returns (0 stored, 1 buffer full).
    virtual uint8_t StoreKeystroke(uint8_t scanCode, uint8_t character) = 0;
    // The word at 0040:0072.
    virtual void SetWarmBootFlag(uint16_t value) = 0;
    // JMP FAR FFFF:0000. Never returns.
    [[noreturn]] virtual void Restart() = 0;
};

} // namespace platform
