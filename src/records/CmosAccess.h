#pragma once
// The battery-backed CMOS RAM of the real-time clock: registers 00h-7Fh
// behind ports 70h/71h and, where the chipset has one, an upper bank of
// 80h-FFh behind 72h/73h or 74h/75h. Plain access, access outside the
// clock's update cycle, bit fields, and writes that keep the checksum words
// at 2Eh/2Fh and 3Eh/3Fh in step. Every port access goes through
// TheHardware.
#include <cstdint>

class CmosAccess {
public:
    static constexpr uint8_t StandardIndexPort = 0x70;
    static constexpr uint8_t StandardDataPort = 0x71;
    // Reads of status register A allowed, over all retries of one stable
    // access, while waiting for the update-in-progress flag to clear.
    static constexpr uint32_t UpdateWaitLimit = 10000;

    // Probes 72h/73h, then 74h/75h, for an upper bank (register 90h is
    // written with 69h and put back).
    CmosAccess();

    // Registers from 80h go to the upper bank. Without one, reads go to
    // ports 70h/71h with the full register number and writes are dropped.
    uint8_t ReadCmos(uint8_t reg);
    void WriteCmos(uint8_t reg, uint8_t value);

    // Access outside an update cycle, repeated when an update began during
    // it. When the update flag does not clear within UpdateWaitLimit reads
    // of status register A, the read gives FFh and the write reports false
    // (it may have reached the register already).
    uint8_t ReadStable(uint8_t indexPort, uint8_t dataPort, uint8_t reg);
    bool WriteStable(uint8_t indexPort, uint8_t dataPort, uint8_t reg, uint8_t value);
    uint8_t ReadRtc(uint8_t reg);
    bool WriteRtc(uint8_t reg, uint8_t value);

    // Checksum words, high byte first register: 2Eh/2Fh covers 00h-2Dh,
    // 3Eh/3Fh covers 2Eh and above. No wait for the update cycle.
    uint16_t ReadChecksum2E();
    void WriteChecksum2E(uint16_t word);
    uint16_t ReadChecksum3E();
    void WriteChecksum3E(uint16_t word);

    // Writes the register and moves the word covering it by the difference.
    // False, with nothing written and the checksum untouched, for a register
    // from 80h when there is no upper bank.
    bool WriteWithChecksum(uint8_t reg, uint8_t value);

    // Where a contiguous bit field sits: mask 38h gives shift 3, shifted
    // mask 07h; mask 0 gives 0 and 0.
    static void MaskShift(uint8_t mask, uint8_t& shift, uint8_t& shiftedMask);
    uint8_t ReadBits(uint8_t reg, uint8_t mask);
    // False when the value does not fit the field (nothing written), or when
    // the register write is dropped as for WriteWithChecksum.
    bool WriteBits(uint8_t reg, uint8_t mask, uint8_t value);

    uint8_t ReadIndexed(uint8_t indexPort, uint8_t dataPort, uint8_t reg);
    void WriteIndexed(uint8_t indexPort, uint8_t dataPort, uint8_t reg, uint8_t value);
    uint8_t ReadStandard(uint8_t reg);
    void WriteStandard(uint8_t reg, uint8_t value);

    // 0: no upper bank; 1: behind 72h/73h; 2: behind 74h/75h.
    uint16_t UpperBank = 0;

private:
    bool ProbeBank(uint8_t indexPort, uint8_t dataPort);
    bool TryReadStable(uint8_t indexPort, uint8_t dataPort, uint8_t reg, uint8_t& value);
    bool AwaitNoUpdate(uint32_t& budget);
    bool UpdateStarted(uint32_t& budget);
};
