#include "dos/DosBios.h"

#include "dos/Interrupts.h"

extern "C" {
void RestoreVectors();
[[noreturn]] void JumpToReset();
}

namespace dos {

uint8_t DosBios::StoreKeystroke(uint8_t scanCode, uint8_t character) {
    InterruptRegisters r;
    r.eax = 0x0500;
    r.ecx = static_cast<uint32_t>(scanCode) << 8 | character;
    return static_cast<uint8_t>(Interrupt(0x16, r).eax);
}

void DosBios::SetWarmBootFlag(uint16_t value) { PokeFar16(0x0040, 0x0072, value); }

// The firmware takes the machine from here: the vectors the program took go
// back first, in case the restart leaves the interrupt table as it is.
void DosBios::Restart() {
    RestoreVectors();
    JumpToReset();
}

} // namespace dos
