#pragma once
// The 64-byte firmware information record "$CN1368$" that the firmware
// leaves in the ROM area E0000h-FFFFFh and that update images carry. It is
// held here field by field and converted from and to its packed bytes
// (multi-byte values little-endian).
#include <cstdint>

struct FirmwareInfoBlock {
    static constexpr uint32_t kBytes = 64;
    static constexpr uint16_t kSignatureLength = 8;
    static constexpr const char* kSignature = "$CN1368$";
    static constexpr uint16_t kModelNameLength = 32;
    static constexpr uint16_t kTagLength = 5;
    static constexpr uint16_t kReservedLength = 6;

    // Byte offsets in the packed record.
    enum Offset : uint32_t {
        kSignatureOffset = 0,
        kVersionOffset = 8,
        kSizeOffset = 9,
        kModelNameOffset = 10,
        kPhaseCodeOffset = 42,
        kMajorVersionOffset = 43,
        kMinorVersionOffset = 44,
        kRevisonOffset = 45,
        kYearOffset = 46,
        kMonthOffset = 48,
        kDayOffset = 49,
        kTagOffset = 50,
        kMinMajorOffset = 55,
        kMinMinorOffset = 56,
        kReservedOffset = 57,
        kCheckSumOffset = 63,
    };

    char Signature[kSignatureLength] = {};
    uint8_t Version = 0;
    uint8_t Size = 0;
    char ModelName[kModelNameLength] = {}; // NUL-padded; no terminator when full
    char PhaseCode = 0;
    uint8_t MajorVersion = 0;
    uint8_t MinorVersion = 0;
    char Revison = 0; // '0' or 0: no revision letter
    uint16_t Year = 0;
    uint8_t Month = 0;
    uint8_t Day = 0;
    char Tag[kTagLength] = {}; // NUL-padded
    uint8_t MinMajor = 0;
    uint8_t MinMinor = 0;
    uint8_t Reserved[kReservedLength] = {};
    uint8_t CheckSum = 0;

    // The record held in bytes[0..63].
    static FirmwareInfoBlock FromBytes(const uint8_t* bytes);
    // Writes the 64 packed bytes.
    void ToBytes(uint8_t* bytes) const;
};
