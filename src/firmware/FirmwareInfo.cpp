/*
 * On construction, the ROM area is searched for a signature occurrence whose 64 bytes sum to zero.
 * That block is kept in Block, and the model, version and date texts and the minimum version are
 * derived from it. Found and SearchResult stay 0 when nothing is found, and the texts then keep
 * their initial values. The static helpers dump a block to the console, build one from a text
 * file, and look for the maker's PCI subsystem vendor ID.
 */
#include "firmware/FirmwareInfo.h"

#include <cstring>

#include "base/Console.h"
#include "base/OutStream.h"
#include "hw/HardwareAccess.h"
#include "hw/PciWalk.h"

namespace {

// A NUL-padded field as text: up to its first NUL byte, at most count bytes.
String FieldText(const char* field, uint16_t count) {
    // Stops at the first NUL byte or after count bytes, whichever comes first.
    int16_t length = 0;
    while (length < count && field[length] != '\0') ++length;
    return String(field, length);
}

void PrintLine(const char* label, const String& value) {
    OutStream& out = Console();
    out << label;
    value.Print(out);
    out << Endl;
}

} // namespace

FirmwareInfo::FirmwareInfo()
    : ModelText(String::kScratch), ModelNoDots(String::kScratch), VersionText(String::kScratch),
      DateText(String::kScratch) {
    SearchResult = FindBlock(Block) ? 1 : 0;
    if (SearchResult == 0) return;
    Found = SearchResult;

    ModelText = FieldText(Block.ModelName, FirmwareInfoBlock::kModelNameLength).Trim();
    // For example, "ABC..." becomes "ABC".
    ModelNoDots = StripTrailingDots(ModelText);
    // A revision of '0' or NUL is left out. For example, phase 'R', major 1 and minor 5 give
    // "R1.05", and with revision 'a' they give "R1.05a".
    if (Block.Revison == '0' || Block.Revison == '\0') {
        VersionText = String::Format("%c%d.%02d", Block.PhaseCode, Block.MajorVersion, Block.MinorVersion);
    } else {
        VersionText =
            String::Format("%c%d.%02d%c", Block.PhaseCode, Block.MajorVersion, Block.MinorVersion, Block.Revison);
    }
    DateText = String::Format("%d/%02d/%02d", static_cast<int16_t>(Block.Year), Block.Month, Block.Day);
    CurBIOSMinMajor = Block.MinMajor;
    CurBIOSMinMinor = Block.MinMinor;
}

bool FirmwareInfo::FindBlock(FirmwareInfoBlock& out) {
    if (TheHardware == nullptr) return false;
    uint8_t bytes[FirmwareInfoBlock::kBytes];
    // Each occurrence is tested once, in address order, so the loop ends
    // when the search runs out of occurrences.
    for (uint32_t n = 0; n <= UINT16_MAX; ++n) {
        uint32_t address =
            TheHardware->FindInPhys(kRomStart, kRomLength, HardwareAccess::Occurrence(static_cast<uint16_t>(n)),
                                    FirmwareInfoBlock::kSignature, FirmwareInfoBlock::kSignatureLength);
        if (address == HardwareAccess::NotFound) return false;
        TheHardware->ReadPhysBlock(address, bytes, FirmwareInfoBlock::kBytes);
        // The checksum covers all 64 bytes read from the occurrence.
        if (IsChecksumValid(bytes, FirmwareInfoBlock::kBytes)) {
            out = FirmwareInfoBlock::FromBytes(bytes);
            return true;
        }
    }
    return false;
}

bool FirmwareInfo::IsChecksumValid(const uint8_t* bytes, uint32_t count) {
    uint8_t sum = 0;
    for (uint32_t i = 0; i < count; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
    return sum == 0;
}

String FirmwareInfo::StripTrailingDots(const String& text) {
    String result = text;
    int16_t length = result.TextLength();
    while (length > 0 && result.Text()[length - 1] == '.') --length;
    if (length < result.TextLength()) return String(result.Text(), length);
    return result;
}

void FirmwareInfo::DumpBlock(const FirmwareInfoBlock& block) {
    PrintLine("Signature = ", FieldText(block.Signature, FirmwareInfoBlock::kSignatureLength));
    PrintLine("Version = ", String::HexDec8(block.Version));
    PrintLine("Size = ", String::HexDec8(block.Size));
    PrintLine("Model Name = ", FieldText(block.ModelName, FirmwareInfoBlock::kModelNameLength));
    PrintLine("PhaseCode = ", String(block.PhaseCode));
    PrintLine("Major Version = ", String::HexDec8(block.MajorVersion));
    PrintLine("Minor Version = ", String::HexDec8(block.MinorVersion));
    PrintLine("Revison = ", String(block.Revison));
    PrintLine("Year = ", String::HexDec16(block.Year));
    PrintLine("Month = ", String::HexDec8(block.Month));
    PrintLine("Day = ", String::HexDec8(block.Day));
    PrintLine("Tag = ", FieldText(block.Tag, FirmwareInfoBlock::kTagLength));
    String reserved;
    // Each reserved byte is shown as a space followed by its 0x-prefixed hex value.
    for (uint8_t byte : block.Reserved) reserved = reserved.Concat(String(" ")).Concat(String::Hex0x8(byte));
    PrintLine("Reserved =", reserved);
    PrintLine("CheckSum = ", String::HexDec8(block.CheckSum));
}

bool FirmwareInfo::IsMakerBoard() {
    if (TheHardware == nullptr) return false;
    PciWalk walk(*TheHardware, 255);
    while (walk.Next()) {
        // Offset 0x2C of a PCI configuration header is the subsystem vendor ID.
        if (TheHardware->PciRead16(walk.Packed(), 0x2C) == kMakerSubsystemVendorId) return true;
    }
    return false;
}

FirmwareInfo* TheFirmwareInfo = nullptr;
