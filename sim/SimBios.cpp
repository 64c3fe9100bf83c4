/*
 * The keyboard buffer and warm-boot word live in the BIOS data area at physical 400h. They are
 * read and written through PhysicalMemory's checked byte access, so the firmware and the program
 * see the same bytes.
 */
#include "sim/SimBios.h"

#include "host/RunEnd.h"

namespace sim {

// Sets up an empty buffer (head equals tail) over the default offsets 1Eh-3Eh.
SimBios::SimBios(PhysicalMemory& memory) : memory_(memory) {
    Poke16(kBufferStart, 0x1E);
    Poke16(kBufferEnd, 0x3E);
    Poke16(kHead, 0x1E);
    Poke16(kTail, 0x1E);
}

uint16_t SimBios::Peek16(uint16_t offset) const {
    uint8_t bytes[2] = {0xFF, 0xFF};
    // If the bytes are not RAM or ROM, ReadBytes transfers nothing and the word reads FFFFh;
    // Poke16 then drops the write.
    memory_.ReadBytes(kDataArea + offset, bytes, 2);
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

void SimBios::Poke16(uint16_t offset, uint16_t value) {
    uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    memory_.WriteBytes(kDataArea + offset, bytes, 2);
}

uint8_t SimBios::StoreKeystroke(uint8_t scanCode, uint8_t character) {
    uint16_t start = Peek16(kBufferStart);
    uint16_t end = Peek16(kBufferEnd);
    uint16_t tail = Peek16(kTail);
    uint16_t head = Peek16(kHead);
    // A buffer description that makes no sense is treated as full.
    if (start >= end || end - start < 4 || tail < start || tail >= end || head < start || head >= end) return 1;
    // The tail advances by one word and wraps to the start. A full buffer is reported when the
    // next slot is the head, so one slot always stays empty and the default 32 bytes hold 15
    // keystrokes.
    uint16_t next = static_cast<uint16_t>(tail + 2);
    if (next >= end) next = start;
    if (next == head) return 1;
    // The stored word has the scan code in its high byte and the character in its low byte; the
    // result 0 means stored, 1 means full.
    Poke16(tail, static_cast<uint16_t>((scanCode << 8) | character));
    Poke16(kTail, next);
    return 0;
}

void SimBios::Restart() { throw host::RunEnd{host::EndKind::Restart, 0, "restart jump to FFFF:0000"}; }

} // namespace sim
