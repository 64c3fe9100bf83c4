/*
 * The constructor builds the table list. FindRsdp scans the ROM area and lists the RSDP at index 0
 * and the RSDT at index 1. WalkTables then fills in each entry's length from its header and
 * appends what the RSDT and FACP point to, so the list grows while it is being walked. Later
 * lookups such as FindTable, CopyTable, FindSleepPackage and FindSsdts read headers again from
 * physical memory through TheHardware. The object owns every entry and the single table copy, and
 * frees both in its destructor.
 */
#include "firmware/AcpiTables.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "base/Console.h"
#include "base/Create.h"
#include "base/LittleEndian.h"
#include "base/OutStream.h"
#include "firmware/PointerList.h"
#include "hw/HardwareAccess.h"

namespace {

// The ROM area spans 0x20000 bytes, which is 512 blocks of 256 bytes.
constexpr uint32_t kRomStart = 0xE0000;
constexpr uint32_t kRomEnd = 0x100000;
constexpr uint32_t kBlockLength = 256;
constexpr uint32_t kBoundary = 16;
constexpr const char* kRsdpSignature = "RSD PTR ";
constexpr uint32_t kRsdpSignatureLength = 8;
constexpr uint32_t kSsdtScanBlocks = 32768; // 8 MiB
// Sleep windows are 256 bytes long but advance 240, so they overlap by 16 bytes. That is more than
// the 10-byte match, so any match starting in a step's first 240 bytes lies whole in that window.
constexpr uint32_t kSleepWindow = 240;
constexpr uint32_t kSleepPatternLength = 5;
// The two bytes delivered lie 8 and 9 bytes after the pattern's start.
constexpr uint32_t kSleepValueOffset = 8;
constexpr uint32_t kSleepMatchLength = kSleepValueOffset + 2;
// The FACP must hold its DSDT field to be expanded.
constexpr uint32_t kFacpMinimum = AcpiTables::kDsdtOffset + 4;

// True when count bytes from address stay below 4 GiB.
bool FitsBelow4G(uint32_t address, uint64_t count) { return static_cast<uint64_t>(address) + count <= 0x100000000ull; }

// The first four bytes of a header as text, which is the table's signature.
String Signature(const uint8_t* header) { return String(reinterpret_cast<const char*>(header), 4); }

} // namespace

AcpiTables::AcpiTables() {
    // The list must exist before FindRsdp runs, because Append refuses when Tables is null.
    Tables = Create<PointerList>();
    RsdpFound = FindRsdp();
    if (RsdpFound == 1) WalkTables();
    TableCopy = nullptr;
}

AcpiTables::~AcpiTables() {
    if (Tables != nullptr) {
        // Each entry was allocated by Append, so each is deleted before the list itself is
        // destroyed.
        for (int16_t i = 0; i < Tables->Count(); ++i) delete EntryAt(i);
        Destroy(Tables);
    }
    delete[] TableCopy;
}

// Refuses once the list holds kMaxEntries (1024), or when allocation or PushBack fails. An entry
// the list cannot take is freed here, so the list owns every entry it holds.
bool AcpiTables::Append(uint32_t address, uint32_t length) {
    if (Tables == nullptr || Tables->Count() >= kMaxEntries) return false;
    TableEntry* entry = new (std::nothrow) TableEntry{address, length};
    if (entry == nullptr) return false;
    if (!Tables->PushBack(entry)) {
        delete entry;
        return false;
    }
    return true;
}

// The index is not range-checked here. The loops in this file stay below Count, and GetEntry
// checks its index before calling.
TableEntry* AcpiTables::EntryAt(int16_t index) const {
    if (Tables == nullptr) return nullptr;
    return static_cast<TableEntry*>(Tables->At(index));
}

// Examples: length 36 with minimum 36 passes. Length 0x10000 is refused as too long. Address
// 0xFFFFFFF0 with length 0x20 is refused because it ends past 4 GiB.
uint32_t AcpiTables::UsableLength(uint32_t address, uint32_t length, uint32_t minimum) {
    if (length < minimum || length > kMaxTableLength || !FitsBelow4G(address, length)) return 0;
    return length;
}

// Returns false without reading when the 36 bytes would cross 4 GiB; otherwise returns the
// hardware read's result.
bool AcpiTables::ReadHeader(uint32_t address, uint8_t header[kHeaderLength]) {
    if (!FitsBelow4G(address, kHeaderLength)) return false;
    return TheHardware->ReadPhysBlock(address, header, kHeaderLength);
}

uint8_t AcpiTables::FindRsdp() {
    uint8_t block[kBlockLength];
    uint8_t candidate[kHeaderLength];
    for (uint32_t base = kRomStart; base < kRomEnd; base += kBlockLength) {
        TheHardware->ReadPhysPage(base, block);
        for (uint32_t offset = 0; offset < kBlockLength; offset += kBoundary) {
            // The signature is only looked for at 16-byte boundaries within each block.
            if (std::memcmp(block + offset, kRsdpSignature, kRsdpSignatureLength) != 0) continue;
            uint32_t address = base + offset;
            TheHardware->ReadPhysBlock(address, candidate, kHeaderLength);
            uint8_t sum = 0;
            // The checksum covers only the first 20 bytes, whatever the revision.
            for (uint32_t i = 0; i < kRsdpV1Length; ++i) sum = static_cast<uint8_t>(sum + candidate[i]);
            if (sum != 0) continue;
            // Revision 0 gives 20 bytes. Any other revision takes the 32-bit length stored at
            // offset 20.
            uint32_t length =
                candidate[kRsdpRevisionOffset] == 0 ? kRsdpV1Length : le::Get32(candidate + kRsdpLengthOffset);
            // The RSDT goes in with length 0, and WalkTables fills it in later. A failed Append
            // reports the RSDP as not found.
            if (!Append(address, length)) return 0;
            if (!Append(le::Get32(candidate + kRsdpRsdtOffset), 0)) return 0;
            return 1;
        }
    }
    return 0;
}

void AcpiTables::WalkTables() {
    // An RSDT or FACP reached a second time at the same address is not
    // expanded again, so tables that point at each other end the walk.
    std::vector<uint32_t> expanded;
    uint8_t header[kHeaderLength];
    // Starts at index 1, past the RSDP. Count is re-read on each pass, so entries appended during
    // the walk are visited too.
    for (int16_t i = 1; Tables != nullptr && i < Tables->Count(); ++i) {
        Current = EntryAt(i);
        if (!ReadHeader(Current->Address, header)) {
            // An unreadable header leaves length 0, which UsableLength later refuses.
            Current->Length = 0;
            continue;
        }
        Current->Length = le::Get32(header + kLengthOffset);
        String signature = Signature(header);
        bool isRsdt = signature == String("RSDT");
        bool isFacp = signature == String("FACP");
        if (!isRsdt && !isFacp) continue;
        if (std::find(expanded.begin(), expanded.end(), Current->Address) != expanded.end()) continue;
        expanded.push_back(Current->Address);

        // An RSDT needs at least its 36-byte header. A FACP needs 44 bytes, so that both the FACS
        // field (bytes 36-39) and the DSDT field (bytes 40-43) lie inside it.
        uint32_t length = UsableLength(Current->Address, Current->Length, isRsdt ? kHeaderLength : kFacpMinimum);
        if (length == 0) continue;
        uint8_t* table = new (std::nothrow) uint8_t[length];
        if (table == nullptr) continue;
        TheHardware->ReadPhysBlock(Current->Address, table, length);
        if (isRsdt) {
            AddRsdtEntries(table, length);
        } else {
            AddFacpEntries(table);
        }
        delete[] table;
    }
}

void AcpiTables::AddRsdtEntries(const uint8_t* table, uint32_t length) {
    // The length is at least 36 here. For example, length 52 gives (52-36)/4 = 4 pointers; any
    // trailing bytes short of 4 are ignored.
    uint32_t count = (length - kHeaderLength) / 4;
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t pointer = le::Get32(table + kHeaderLength + 4 * k);
        // Zero pointers are skipped, and the first refused Append ends the loop.
        if (pointer != 0 && !Append(pointer, 0)) return;
    }
}

void AcpiTables::AddFacpEntries(const uint8_t* table) {
    // DsdtAddress is kept even when the appends fail, because FindSsdts starts from it. The DSDT
    // is appended only if the FACS append succeeded.
    DsdtAddress = le::Get32(table + kDsdtOffset);
    if (Append(le::Get32(table + kFacsOffset), 0)) Append(DsdtAddress, 0);
}

// Unreadable headers are skipped. A match also becomes Current.
bool AcpiTables::FindTable(const String& signature, TableEntry& out) {
    uint8_t header[kHeaderLength];
    for (int16_t i = 0; Tables != nullptr && i < Tables->Count(); ++i) {
        TableEntry* entry = EntryAt(i);
        if (!ReadHeader(entry->Address, header)) continue;
        if (Signature(header) == signature) {
            Current = entry;
            out = *entry;
            return true;
        }
    }
    return false;
}

const uint8_t* AcpiTables::CopyTable(const String& signature, uint32_t* length) {
    TableEntry entry;
    if (!FindTable(signature, entry)) return nullptr;
    // A minimum of 1 accepts any nonzero length within the limits, so entries whose length stayed
    // 0 are refused.
    uint32_t usable = UsableLength(entry.Address, entry.Length, 1);
    if (usable == 0) return nullptr;
    uint8_t* copy = new (std::nothrow) uint8_t[usable];
    if (copy == nullptr) return nullptr;
    TheHardware->ReadPhysBlock(entry.Address, copy, usable);
    // The former copy is freed only after the new one has been read. Every earlier return leaves
    // the former copy valid.
    delete[] TableCopy;
    TableCopy = copy;
    tableCopyLength_ = usable;
    if (length != nullptr) *length = tableCopyLength_;
    return TableCopy;
}

bool AcpiTables::SmiCommandPort(uint16_t& port) {
    uint32_t length = 0;
    const uint8_t* facp = CopyTable(String("FACP"), &length);
    // The port word needs bytes 48 and 49, so the copy must be at least 50 bytes long.
    if (facp == nullptr || length < kSmiCommandOffset + 2) return false;
    port = le::Get16(facp + kSmiCommandOffset);
    return true;
}

bool AcpiTables::GetEntry(int16_t index, TableEntry& out) {
    // Unlike EntryAt, this method checks both bounds, so an out-of-range index returns false.
    if (Tables == nullptr || index < 0 || index >= Tables->Count()) return false;
    Current = EntryAt(index);
    out = *Current;
    return true;
}

void AcpiTables::FindSsdts(const uint8_t* header) {
    if (header == nullptr) return;
    std::memcpy(ReferenceHeader, header, kHeaderLength);
    uint64_t start = static_cast<uint64_t>(DsdtAddress) + le::Get32(ReferenceHeader + kLengthOffset);
    if (start >= 0x100000000ull) return;
    uint32_t base = static_cast<uint32_t>(start) & ~(kBoundary - 1);
    uint32_t creatorId = le::Get32(ReferenceHeader + kCreatorIdOffset);
    uint32_t creatorRevision = le::Get32(ReferenceHeader + kCreatorRevisionOffset);
    uint8_t block[kBlockLength];
    uint8_t found[kHeaderLength];
    for (uint32_t b = 0; b < kSsdtScanBlocks; ++b) {
        uint64_t next = static_cast<uint64_t>(base) + static_cast<uint64_t>(kBlockLength) * b;
        // No block that would cross 4 GiB is read.
        if (next + kBlockLength > 0x100000000ull) return; // the scan stops at 4 GiB
        uint32_t address = static_cast<uint32_t>(next);
        TheHardware->ReadPhysPage(address, block);
        for (uint32_t offset = 0; offset < kBlockLength; offset += kBoundary) {
            // As with the RSDP, "SSDT" is looked for only at 16-byte boundaries.
            if (std::memcmp(block + offset, "SSDT", 4) != 0) continue;
            if (!ReadHeader(address + offset, found)) continue;
            // Only tables whose creator ID and creator revision both match are appended. A refused
            // Append, meaning the list is full, ends the whole scan.
            if (le::Get32(found + kCreatorIdOffset) == creatorId &&
                le::Get32(found + kCreatorRevisionOffset) == creatorRevision &&
                !Append(address + offset, le::Get32(found + kLengthOffset))) {
                return;
            }
        }
    }
}

bool AcpiTables::FindSleepPackage(char state, uint8_t out[2]) {
    const uint8_t pattern[kSleepPatternLength] = {'_', 'S', static_cast<uint8_t>(state), '_', 0x12};
    TableEntry dsdt;
    if (!FindTable(String("DSDT"), dsdt)) return false;
    // A minimum of 10 bytes ensures at least one whole match can fit.
    uint32_t length = UsableLength(dsdt.Address, dsdt.Length, kSleepMatchLength);
    if (length == 0) return false;
    // Windows of 256 bytes at 240-byte steps; only matches whose two value
    // bytes still lie inside the DSDT count, and nothing past it is read.
    uint8_t window[kBlockLength];
    for (uint32_t start = 0; start < length; start += kSleepWindow) {
        // The last window is cut at the table's end. For length 500, windows start at 0, 240 and
        // 480, and the last one is 20 bytes.
        uint32_t size = length - start < kBlockLength ? length - start : kBlockLength;
        TheHardware->ReadPhysBlock(dsdt.Address + start, window, size);
        // The i < 240 bound stops offsets that the next window will scan again. The size bound
        // keeps bytes 8 and 9 of a match inside what was read.
        for (uint32_t i = 0; i < kSleepWindow && i + kSleepMatchLength <= size; ++i) {
            if (std::memcmp(window + i, pattern, kSleepPatternLength) != 0) continue;
            out[0] = window[i + kSleepValueOffset];
            out[1] = window[i + kSleepValueOffset + 1];
            return true;
        }
    }
    return false;
}

// Prints one line: the name, " - Address: ", the hex address, ", Size:", and the hex length.
void AcpiTables::PrintTableEntry(const String& name, const TableEntry& entry) {
    OutStream& out = Console();
    name.Print(out);
    out << " - Address: ";
    String::Hex32(entry.Address).Print(out);
    out << ", Size:";
    String::Hex32(entry.Length).Print(out);
    out << Endl;
}
