#include "dos/DosScreen.h"

#include "dos/Interrupts.h"

namespace dos {

void DosScreen::Put(const char* text, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (c >= 0x20) {
            InterruptRegisters r;
            r.eax = 0x0900u | c;
            r.ebx = static_cast<uint32_t>(background_ << 4 | text_);
            r.ecx = 1;
            Interrupt(0x10, r);
        }
        InterruptRegisters r;
        r.eax = 0x0E00u | c;
        r.ebx = 0;
        Interrupt(0x10, r);
    }
}

} // namespace dos
