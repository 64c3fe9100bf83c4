/*
 * Reaches CMOS registers through index/data port pairs on TheHardware. The constructor probes for
 * an upper bank, and the UpperBank it sets routes ReadCmos and WriteCmos. Stable accesses surround
 * each port access with reads of status register A, always through 70h/71h even when the access
 * uses another pair. Checksum-keeping writes build on ReadCmos and WriteCmos, and bit-field access
 * builds on those.
 */
#include "records/CmosAccess.h"

#include "hw/HardwareAccess.h"

namespace {

constexpr uint8_t StatusA = 0x0A;
constexpr uint8_t UpdateInProgress = 0x80;
constexpr uint8_t ProbeRegister = 0x90;
constexpr uint8_t ProbeValue = 0x69;
constexpr uint8_t FirstUpperRegister = 0x80;
constexpr uint8_t Checksum2E = 0x2E;
constexpr uint8_t Checksum3E = 0x3E;

} // namespace

CmosAccess::CmosAccess() {
    // The pair 72h/73h is probed first; once it answers, 74h/75h is never tried.
    if (ProbeBank(0x72, 0x73))
        UpperBank = 1;
    else if (ProbeBank(0x74, 0x75))
        UpperBank = 2;
}

// The register's earlier value is put back before the answer is judged.
// Nothing is written when the earlier value could not be read.
bool CmosAccess::ProbeBank(uint8_t indexPort, uint8_t dataPort) {
    uint8_t saved = 0;
    if (!TryReadStable(indexPort, dataPort, ProbeRegister, saved)) return false;
    WriteStable(indexPort, dataPort, ProbeRegister, ProbeValue);
    uint8_t answer = 0;
    const bool answered = TryReadStable(indexPort, dataPort, ProbeRegister, answer);
    WriteStable(indexPort, dataPort, ProbeRegister, saved);
    // Only an answer read in full and equal to 69h counts as a bank.
    return answered && answer == ProbeValue;
}

uint8_t CmosAccess::ReadIndexed(uint8_t indexPort, uint8_t dataPort, uint8_t reg) {
    return TheHardware->IndexRead8(indexPort, dataPort, reg);
}

void CmosAccess::WriteIndexed(uint8_t indexPort, uint8_t dataPort, uint8_t reg, uint8_t value) {
    TheHardware->IndexWrite8(indexPort, dataPort, reg, value);
}

uint8_t CmosAccess::ReadStandard(uint8_t reg) { return ReadIndexed(StandardIndexPort, StandardDataPort, reg); }

void CmosAccess::WriteStandard(uint8_t reg, uint8_t value) {
    WriteIndexed(StandardIndexPort, StandardDataPort, reg, value);
}

uint8_t CmosAccess::ReadCmos(uint8_t reg) {
    if (reg >= FirstUpperRegister && UpperBank == 1) return ReadIndexed(0x72, 0x73, reg);
    if (reg >= FirstUpperRegister && UpperBank == 2) return ReadIndexed(0x74, 0x75, reg);
    return ReadStandard(reg);
}

void CmosAccess::WriteCmos(uint8_t reg, uint8_t value) {
    if (reg < FirstUpperRegister)
        WriteStandard(reg, value);
    else if (UpperBank == 1)
        WriteIndexed(0x72, 0x73, reg, value);
    else if (UpperBank == 2)
        WriteIndexed(0x74, 0x75, reg, value);
}

// Reads status register A until the update flag is clear, one read of the
// budget each; false when the budget runs out first.
bool CmosAccess::AwaitNoUpdate(uint32_t& budget) {
    while (budget > 0) {
        --budget;
        if ((ReadStandard(StatusA) & UpdateInProgress) == 0) return true;
    }
    return false;
}

// After an access: did an update begin during it? A spent budget counts as
// yes, so the caller's next wait reports the timeout.
bool CmosAccess::UpdateStarted(uint32_t& budget) {
    if (budget == 0) return true;
    --budget;
    return (ReadStandard(StatusA) & UpdateInProgress) != 0;
}

bool CmosAccess::TryReadStable(uint8_t indexPort, uint8_t dataPort, uint8_t reg, uint8_t& value) {
    // One budget covers every retry. Each round spends at least one read waiting and one read
    // after the access, so 10000 allows at most 5000 attempts.
    uint32_t budget = UpdateWaitLimit;
    for (;;) {
        if (!AwaitNoUpdate(budget)) return false;
        value = ReadIndexed(indexPort, dataPort, reg);
        // When an update began during the read, the value is read again on the next round.
        if (!UpdateStarted(budget)) return true;
    }
}

uint8_t CmosAccess::ReadStable(uint8_t indexPort, uint8_t dataPort, uint8_t reg) {
    uint8_t value = 0;
    // A timeout gives FFh, the same as a register that holds FFh.
    return TryReadStable(indexPort, dataPort, reg, value) ? value : 0xFF;
}

bool CmosAccess::WriteStable(uint8_t indexPort, uint8_t dataPort, uint8_t reg, uint8_t value) {
    uint32_t budget = UpdateWaitLimit;
    for (;;) {
        if (!AwaitNoUpdate(budget)) return false;
        // A retry writes the same value to the register again.
        WriteIndexed(indexPort, dataPort, reg, value);
        if (!UpdateStarted(budget)) return true;
    }
}

uint8_t CmosAccess::ReadRtc(uint8_t reg) { return ReadStable(StandardIndexPort, StandardDataPort, reg); }

bool CmosAccess::WriteRtc(uint8_t reg, uint8_t value) {
    return WriteStable(StandardIndexPort, StandardDataPort, reg, value);
}

uint16_t CmosAccess::ReadChecksum2E() {
    // With 12h at 2Eh and 34h at 2Fh the word is 1234h.
    return static_cast<uint16_t>(ReadStandard(Checksum2E) << 8 | ReadStandard(Checksum2E + 1));
}

void CmosAccess::WriteChecksum2E(uint16_t word) {
    WriteStandard(Checksum2E, static_cast<uint8_t>(word >> 8));
    WriteStandard(Checksum2E + 1, static_cast<uint8_t>(word));
}

uint16_t CmosAccess::ReadChecksum3E() {
    return static_cast<uint16_t>(ReadStandard(Checksum3E) << 8 | ReadStandard(Checksum3E + 1));
}

void CmosAccess::WriteChecksum3E(uint16_t word) {
    WriteStandard(Checksum3E, static_cast<uint8_t>(word >> 8));
    WriteStandard(Checksum3E + 1, static_cast<uint8_t>(word));
}

// The word moves by the difference only; it is never recomputed.
bool CmosAccess::WriteWithChecksum(uint8_t reg, uint8_t value) {
    // The check comes before any read or write, so a refused register leaves both the register and
    // the checksum untouched.
    if (reg >= FirstUpperRegister && UpperBank == 0) return false;
    const uint8_t old = ReadCmos(reg);
    WriteCmos(reg, value);
    // Registers below 2Eh move the 2Eh word; all others, including the checksum bytes and
    // upper-bank registers, move the 3Eh word. Register 10h going from 05h to 07h turns 0100h into
    // 0102h, and the cast wraps, so 0000h with 01h becoming 00h gives FFFFh.
    if (reg < Checksum2E)
        WriteChecksum2E(static_cast<uint16_t>(ReadChecksum2E() - old + value));
    else
        WriteChecksum3E(static_cast<uint16_t>(ReadChecksum3E() - old + value));
    return true;
}

void CmosAccess::MaskShift(uint8_t mask, uint8_t& shift, uint8_t& shiftedMask) {
    shift = 0;
    shiftedMask = mask;
    if (mask == 0) return;
    // The loop ends because a nonzero mask has a set bit; mask 05h gives shift 0 and shifted mask
    // 05h.
    while ((shiftedMask & 1) == 0) {
        ++shift;
        shiftedMask = static_cast<uint8_t>(shiftedMask >> 1);
    }
}

uint8_t CmosAccess::ReadBits(uint8_t reg, uint8_t mask) {
    uint8_t shift = 0;
    uint8_t shiftedMask = 0;
    MaskShift(mask, shift, shiftedMask);
    // A register holding 5Ah with mask 38h gives 18h shifted right by 3, which is 3.
    return static_cast<uint8_t>((ReadCmos(reg) & mask) >> shift);
}

bool CmosAccess::WriteBits(uint8_t reg, uint8_t mask, uint8_t value) {
    uint8_t shift = 0;
    uint8_t shiftedMask = 0;
    MaskShift(mask, shift, shiftedMask);
    // With mask 38h the shifted mask is 07h, so a value of 8 is refused.
    if (value > shiftedMask) return false;
    // The field bits are cleared first, so the addition sets only them when the mask is
    // contiguous: 5Ah with mask 38h and value 5 gives 42h plus 28h, which is 6Ah.
    const uint8_t updated = static_cast<uint8_t>((ReadCmos(reg) & ~mask) + (value << shift));
    return WriteWithChecksum(reg, updated);
}
