#pragma once
// The firmware information reader: finds the running firmware's
// "$CN1368$" block in the ROM area, proves it by its checksum, keeps a copy
// and derives the model, version and date texts and the lowest accepted
// image version from it. Creation runs the whole search; the object does
// not change afterwards.
#include <cstdint>

#include "firmware/FirmwareInfoBlock.h"
#include "text/String.h"

class FirmwareInfo {
public:
    // The maker's PCI subsystem vendor ID, looked for by IsMakerBoard.
    static constexpr uint16_t kMakerSubsystemVendorId = 0x1F3C;
    // Where the running firmware's block is searched.
    static constexpr uint32_t kRomStart = 0xE0000;
    static constexpr uint32_t kRomLength = 0x20000;

    FirmwareInfo();
    FirmwareInfo(const FirmwareInfo&) = delete;
    FirmwareInfo& operator=(const FirmwareInfo&) = delete;

    // The first "$CN1368$" occurrence in the ROM area, in address order,
    // whose 64 bytes sum to zero; false when there is none.
    static bool FindBlock(FirmwareInfoBlock& out);
    // True when the 8-bit sum of the bytes is zero.
    static bool IsChecksumValid(const uint8_t* bytes, uint32_t count);
    static String StripTrailingDots(const String& text);
    // Every field with its label on the console stream.
    static void DumpBlock(const FirmwareInfoBlock& block);
    // True when a PCI function on the board bears the maker's subsystem
    // vendor ID.
    static bool IsMakerBoard();

    // Fills block from a text description of it (the lines following the
    // one that holds "$CN1368$"); false, block untouched, when the file has
    // no such line.
    static bool BuildFromText(FirmwareInfoBlock& block, const char* fileName);
    // A field's number; the first of the operators - + * / that the text
    // holds (looked for in that order) is applied once, to the numbers before
    // and after its first occurrence. The low 16 bits; a divisor of 0 gives 0.
    static uint16_t EvaluateField(const String& text);

    uint8_t Found = 0;
    uint8_t SearchResult = 0;
    String ModelText;
    String ModelNoDots;
    String VersionText;
    String DateText;
    uint16_t CurBIOSMinMajor = 0;
    uint16_t CurBIOSMinMinor = 0;
    FirmwareInfoBlock Block;
};

// The running firmware's texts; created by the main flow, released by its cleanup.
extern FirmwareInfo* TheFirmwareInfo;
