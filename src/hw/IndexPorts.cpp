/*
 * Reads and writes registers behind index/data port pairs. Each byte access writes the register
 * number to the index port, then reads or writes the data port. The 16- and 32-bit forms are built
 * from byte accesses on consecutive registers. The block and page forms walk a register range one
 * byte at a time, and the skip list decides which registers are left untouched. Register numbers
 * wrap at 8 bits when they are sent to the index port.
 */
#include "hw/HardwareAccess.h"
#include "hw/SkipList.h"

uint8_t HardwareAccess::IndexRead8(uint16_t indexPort, uint16_t dataPort, uint8_t index) {
    OutPort8(indexPort, index);
    return InPort8(dataPort);
}

// Two byte reads, the high register first. For index 10h, register 11h gives bits 8-15 and 10h
// gives bits 0-7; for index FFh the high byte comes from register 00h.
uint16_t HardwareAccess::IndexRead16(uint16_t indexPort, uint16_t dataPort, uint8_t index) {
    const uint16_t high = IndexRead8(indexPort, dataPort, static_cast<uint8_t>(index + 1));
    const uint16_t low = IndexRead8(indexPort, dataPort, index);
    return static_cast<uint16_t>(high << 8 | low);
}

uint32_t HardwareAccess::IndexRead32(uint16_t indexPort, uint16_t dataPort, uint8_t index) {
    uint32_t value = 0;
    // Registers index + 3 down to index are read, each shifted in below the one before, so index +
    // 3 ends in bits 24-31 and index in bits 0-7.
    for (int i = 3; i >= 0; --i) value = value << 8 | IndexRead8(indexPort, dataPort, static_cast<uint8_t>(index + i));
    return value;
}

void HardwareAccess::IndexWrite8(uint16_t indexPort, uint16_t dataPort, uint8_t index, uint8_t value) {
    OutPort8(indexPort, index);
    OutPort8(dataPort, value);
}

// The low byte goes to index and the high byte to index + 1, the opposite order from IndexRead16.
void HardwareAccess::IndexWrite16(uint16_t indexPort, uint16_t dataPort, uint8_t index, uint16_t value) {
    IndexWrite8(indexPort, dataPort, index, static_cast<uint8_t>(value));
    IndexWrite8(indexPort, dataPort, static_cast<uint8_t>(index + 1), static_cast<uint8_t>(value >> 8));
}

void HardwareAccess::IndexWrite32(uint16_t indexPort, uint16_t dataPort, uint8_t index, uint32_t value) {
    // Pass i writes bits 8i to 8i + 7 to register index + i, from bits 0-7 at index up to bits
    // 24-31 at index + 3.
    for (int i = 0; i < 4; ++i)
        IndexWrite8(indexPort, dataPort, static_cast<uint8_t>(index + i), static_cast<uint8_t>(value >> (8 * i)));
}

void HardwareAccess::IndexReadBlock(uint16_t indexPort, uint16_t dataPort, uint8_t first, uint8_t* buffer,
                                    uint16_t end) {
    // The plain block is the skip form with an empty list.
    IndexReadBlockSkip(indexPort, dataPort, first, buffer, end, 0, nullptr);
}

void HardwareAccess::IndexReadBlockSkip(uint16_t indexPort, uint16_t dataPort, uint8_t first, uint8_t* buffer,
                                        uint16_t end, uint16_t skipCount, const uint16_t* skipList) {
    // end is 16-bit so that 256 reaches register FFh, and first >= end reads nothing. Example:
    // first 10h, end 14h reads registers 10h-13h into buffer[0..3]. Above 256 the selected
    // register wraps to its low 8 bits, while the skip test still sees the full number.
    for (uint32_t i = first; i < end; ++i) {
        // Skip entries are matched against this 16-bit number, not against the 8-bit value sent to
        // the index port.
        const uint16_t reg = static_cast<uint16_t>(i);
        *buffer++ =
            InSkipList(reg, skipCount, skipList) ? 0 : IndexRead8(indexPort, dataPort, static_cast<uint8_t>(reg));
    }
}

void HardwareAccess::IndexReadPage(uint16_t indexPort, uint16_t dataPort, uint8_t* buffer) {
    // An end of 256 covers registers 00h-FFh, so the buffer must hold 256 bytes.
    IndexReadBlock(indexPort, dataPort, 0, buffer, 256);
}

void HardwareAccess::IndexReadPageSkip(uint16_t indexPort, uint16_t dataPort, uint8_t* buffer, uint16_t skipCount,
                                       const uint16_t* skipList) {
    IndexReadBlockSkip(indexPort, dataPort, 0, buffer, 256, skipCount, skipList);
}

void HardwareAccess::IndexWriteBlock(uint16_t indexPort, uint16_t dataPort, uint8_t first, const uint8_t* buffer,
                                     uint16_t end) {
    IndexWriteBlockSkip(indexPort, dataPort, first, buffer, end, 0, nullptr);
}

void HardwareAccess::IndexWriteBlockSkip(uint16_t indexPort, uint16_t dataPort, uint8_t first, const uint8_t* buffer,
                                         uint16_t end, uint16_t skipCount, const uint16_t* skipList) {
    // buffer advances on every pass, skipped or not, so buffer[k] always goes to register first +
    // k.
    for (uint32_t i = first; i < end; ++i, ++buffer) {
        const uint16_t reg = static_cast<uint16_t>(i);
        if (!InSkipList(reg, skipCount, skipList)) IndexWrite8(indexPort, dataPort, static_cast<uint8_t>(reg), *buffer);
    }
}

void HardwareAccess::IndexWritePage(uint16_t indexPort, uint16_t dataPort, const uint8_t* buffer) {
    IndexWriteBlock(indexPort, dataPort, 0, buffer, 256);
}

void HardwareAccess::IndexWritePageSkip(uint16_t indexPort, uint16_t dataPort, const uint8_t* buffer,
                                        uint16_t skipCount, const uint16_t* skipList) {
    IndexWriteBlockSkip(indexPort, dataPort, 0, buffer, 256, skipCount, skipList);
}
