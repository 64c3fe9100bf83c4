/*
 * Reaches PCI configuration space through a memory-mapped window. SelectEcam turns bus, device,
 * function and register into a physical dword address and a byte offset. Every read and write is
 * then done as a whole dword with ReadPhys32 and WritePhys32. EcamAddress and EcamByteOffset are
 * shared state that each SelectEcam call overwrites. FindEcamBase sets EcamBase. While EcamBase is
 * NoEcamBase, reads give all ones, and writes and the space copies report false.
 */
#include "base/LittleEndian.h"
#include "hw/HardwareAccess.h"

namespace {

constexpr uint32_t FirstCandidateBase = 0xFE000000u;
// Candidates run from FE000000h down to B2000000h, 32 MiB apart, 39 in all.
constexpr uint32_t CandidateFloor = 0xB0000000u; // not itself a candidate
constexpr uint32_t CandidateDistance = 0x02000000u;

uint32_t ReplaceByte(uint32_t dword, uint8_t offset, uint8_t value) {
    const unsigned shift = 8u * offset;
    // Example: offset 2 and value 5Ah in dword 11223344h give 115A3344h.
    return (dword & ~(0xFFu << shift)) | static_cast<uint32_t>(value) << shift;
}

} // namespace

// The dword holding the register and the register's byte offset in it;
// false when there is no memory-mapped base.
bool HardwareAccess::SelectEcam(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg) {
    // The bus sits at bit 20, the device at bit 15 and the function at bit 12, with the register
    // rounded down to its dword. Example: bus 1, device 2, function 3, register 106h gives base +
    // 113104h with byte offset 2.
    EcamAddress = EcamBase + (static_cast<uint32_t>(bus) << 20) + (static_cast<uint32_t>(device) << 15) +
                  (static_cast<uint32_t>(function) << 12) + (reg & 0xFFCu);
    EcamByteOffset = static_cast<uint8_t>(reg & 3);
    return EcamBase != NoEcamBase;
}

uint8_t HardwareAccess::EcamRead8(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg) {
    if (!SelectEcam(bus, device, function, reg)) return 0xFF;
    return static_cast<uint8_t>(ReadPhys32(EcamAddress) >> (8 * EcamByteOffset));
}

// Bits 0-15 for byte offset 0, bits 16-31 for any other offset.
uint16_t HardwareAccess::EcamRead16(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg) {
    if (!SelectEcam(bus, device, function, reg)) return 0xFFFF;
    const uint32_t dword = ReadPhys32(EcamAddress);
    return static_cast<uint16_t>(EcamByteOffset == 0 ? dword : dword >> 16);
}

uint32_t HardwareAccess::EcamRead32(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg) {
    if (!SelectEcam(bus, device, function, reg)) return 0xFFFFFFFFu;
    return ReadPhys32(EcamAddress);
}

bool HardwareAccess::EcamWrite8(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg, uint8_t value) {
    if (!SelectEcam(bus, device, function, reg)) return false;
    // A narrow write reads the containing dword, changes one byte and writes the whole dword back.
    return WritePhys32(EcamAddress, ReplaceByte(ReadPhys32(EcamAddress), EcamByteOffset, value));
}

bool HardwareAccess::EcamWrite16(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg, uint16_t value) {
    if (!SelectEcam(bus, device, function, reg)) return false;
    const uint32_t dword = ReadPhys32(EcamAddress);
    const uint32_t updated = EcamByteOffset == 0 ? (dword & 0xFFFF0000u) | value
                                                 : (dword & 0x0000FFFFu) | static_cast<uint32_t>(value) << 16;
    return WritePhys32(EcamAddress, updated);
}

bool HardwareAccess::EcamWrite32(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg, uint32_t value) {
    if (!SelectEcam(bus, device, function, reg)) return false;
    return WritePhys32(EcamAddress, value);
}

bool HardwareAccess::EcamReadSpace256(uint8_t bus, uint8_t device, uint8_t function, uint8_t* buffer) {
    for (uint16_t reg = 0; reg < 256; reg += 4) le::Put32(buffer + reg, EcamRead32(bus, device, function, reg));
    // Each failed dword read fills its slot with FFFFFFFFh, so the buffer is written even when
    // false is returned.
    return EcamBase != NoEcamBase;
}

bool HardwareAccess::EcamReadSpace4096(uint8_t bus, uint8_t device, uint8_t function, uint8_t* buffer) {
    for (uint16_t reg = 0; reg < 4096; reg += 4) le::Put32(buffer + reg, EcamRead32(bus, device, function, reg));
    return EcamBase != NoEcamBase;
}

bool HardwareAccess::EcamWriteSpace4096(uint8_t bus, uint8_t device, uint8_t function, const uint8_t* buffer) {
    for (uint16_t reg = 0; reg < 4096; reg += 4)
        if (!EcamWrite32(bus, device, function, reg, le::Get32(buffer + reg))) return false;
    return true;
}

// The first function that answers through the port mechanism must read the
// same IDs and class at the candidate base. With no candidate left the base
// stays unknown, so the memory-mapped operations refuse rather than touch an
// unverified address.
void HardwareAccess::FindEcamBase() {
    EcamFound = 0;
    EcamBase = NoEcamBase;

    for (uint32_t bus = 0; bus < 256; ++bus) {
        for (uint8_t device = 0; device < 32; ++device) {
            const uint8_t b = static_cast<uint8_t>(bus);
            // Only function 0 of each device is probed, and all ones means nothing answers there.
            const uint32_t ids = PciRead32(b, device, 0, 0);
            if (ids == 0xFFFFFFFFu) continue;
            const uint32_t classAndRevision = PciRead32(b, device, 0, 8);
            // All 39 candidates are tried against this one device.
            for (uint32_t base = FirstCandidateBase; base > CandidateFloor; base -= CandidateDistance) {
                EcamBase = base;
                if (EcamRead32(b, device, 0, 0) == ids && EcamRead32(b, device, 0, 8) == classAndRevision) {
                    EcamFound = 1;
                    return;
                }
            }
            // Only the first answering device is tested. If no candidate matches it, the search
            // ends without trying other devices.
            EcamBase = NoEcamBase;
            return;
        }
    }
}
