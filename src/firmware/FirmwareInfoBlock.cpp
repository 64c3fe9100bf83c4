/*
 * Converts between the packed 64-byte record and the FirmwareInfoBlock fields, one field at a time
 * at fixed offsets. Year is the only two-byte field, and it is read and written little-endian.
 * ToBytes writes exactly the fields FromBytes reads, at the same offsets.
 */
#include "firmware/FirmwareInfoBlock.h"

#include <cstring>

#include "base/LittleEndian.h"

// bytes must cover every offset up to kCheckSumOffset. Text fields are copied raw, with no
// terminator added.
FirmwareInfoBlock FirmwareInfoBlock::FromBytes(const uint8_t* bytes) {
    FirmwareInfoBlock block;
    std::memcpy(block.Signature, bytes + kSignatureOffset, kSignatureLength);
    block.Version = bytes[kVersionOffset];
    block.Size = bytes[kSizeOffset];
    std::memcpy(block.ModelName, bytes + kModelNameOffset, kModelNameLength);
    block.PhaseCode = static_cast<char>(bytes[kPhaseCodeOffset]);
    block.MajorVersion = bytes[kMajorVersionOffset];
    block.MinorVersion = bytes[kMinorVersionOffset];
    block.Revison = static_cast<char>(bytes[kRevisonOffset]);
    block.Year = le::Get16(bytes + kYearOffset);
    block.Month = bytes[kMonthOffset];
    block.Day = bytes[kDayOffset];
    std::memcpy(block.Tag, bytes + kTagOffset, kTagLength);
    block.MinMajor = bytes[kMinMajorOffset];
    block.MinMinor = bytes[kMinMinorOffset];
    std::memcpy(block.Reserved, bytes + kReservedOffset, kReservedLength);
    block.CheckSum = bytes[kCheckSumOffset];
    return block;
}

// Bytes outside the listed fields are left unchanged. CheckSum is written as stored and is not
// recomputed, so a changed field leaves the sum non-zero unless the caller adjusts it.
void FirmwareInfoBlock::ToBytes(uint8_t* bytes) const {
    std::memcpy(bytes + kSignatureOffset, Signature, kSignatureLength);
    bytes[kVersionOffset] = Version;
    bytes[kSizeOffset] = Size;
    std::memcpy(bytes + kModelNameOffset, ModelName, kModelNameLength);
    bytes[kPhaseCodeOffset] = static_cast<uint8_t>(PhaseCode);
    bytes[kMajorVersionOffset] = MajorVersion;
    bytes[kMinorVersionOffset] = MinorVersion;
    bytes[kRevisonOffset] = static_cast<uint8_t>(Revison);
    le::Put16(bytes + kYearOffset, Year);
    bytes[kMonthOffset] = Month;
    bytes[kDayOffset] = Day;
    std::memcpy(bytes + kTagOffset, Tag, kTagLength);
    bytes[kMinMajorOffset] = MinMajor;
    bytes[kMinMinorOffset] = MinMinor;
    std::memcpy(bytes + kReservedOffset, Reserved, kReservedLength);
    bytes[kCheckSumOffset] = CheckSum;
}
