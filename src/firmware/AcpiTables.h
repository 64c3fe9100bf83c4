#pragma once
// The ACPI tables the firmware left in physical memory: the RSDP found in
// E0000h-FFFFFh, the RSDT and the tables it points to, and the FACS and DSDT
// named by the FACP, listed with their addresses and lengths in the order
// they were found. Only the RSDT's 32-bit pointers are used.
//
// Lengths come from the tables themselves and are checked before they size
// a read: a table shorter than its header's fixed part, longer than
// kMaxTableLength or running past 4 GiB is not read whole. An RSDT or FACP
// is expanded once per address and the list holds at most kMaxEntries, so
// tables that point at each other cannot make the walk endless.
#include <cstdint>

#include "text/String.h"

class PointerList;

struct TableEntry {
    uint32_t Address = 0;
    uint32_t Length = 0;
};

class AcpiTables {
public:
    static constexpr uint32_t kHeaderLength = 36;
    static constexpr uint32_t kRsdpV1Length = 20;
    // Tables of 64 KiB or more are refused.
    static constexpr uint32_t kMaxTableLength = 0xFFFF;
    // The list never grows past this many entries.
    static constexpr int16_t kMaxEntries = 1024;

    // Field offsets.
    static constexpr uint32_t kRsdpRevisionOffset = 15;
    static constexpr uint32_t kRsdpRsdtOffset = 16;
    static constexpr uint32_t kRsdpLengthOffset = 20;
    static constexpr uint32_t kLengthOffset = 4;
    static constexpr uint32_t kCreatorIdOffset = 28;
    static constexpr uint32_t kCreatorRevisionOffset = 32;
    static constexpr uint32_t kFacsOffset = 36;
    static constexpr uint32_t kDsdtOffset = 40;
    static constexpr uint32_t kSmiCommandOffset = 48;

    // Builds the list: FindRsdp, then WalkTables when an RSDP was found.
    AcpiTables();
    AcpiTables(const AcpiTables&) = delete;
    AcpiTables& operator=(const AcpiTables&) = delete;
    ~AcpiTables();

    // Scans E0000h-FFFFFh at 16-byte steps for "RSD PTR " with a zero sum
    // over its first 20 bytes; on success lists the RSDP and the RSDT.
    // 1 when found, else 0.
    uint8_t FindRsdp();
    // Visits every entry from the RSDT on, entries appended on the way
    // included, setting each Length from the header and expanding the RSDT
    // (its pointers) and the FACP (FACS and DSDT).
    void WalkTables();
    // The first listed entry whose header, read afresh, begins with the
    // signature (compared as a whole, so it must be four characters).
    bool FindTable(const String& signature, TableEntry& out);
    // A copy of the whole table, owned by this object and valid until the
    // next successful CopyTable; null when the table is not listed or its
    // length is refused. length (when given) receives the copy's size.
    const uint8_t* CopyTable(const String& signature, uint32_t* length = nullptr);
    bool GetEntry(int16_t index, TableEntry& out);
    // The FACP's SMI command port (the word at kSmiCommandOffset); false when
    // there is no FACP or it is too short to hold the field. Replaces the
    // table copy as CopyTable does.
    bool SmiCommandPort(uint16_t& port);
    // Appends the SSDTs found in the 8 MiB after the DSDT whose creator ID
    // and revision equal those of the given 36-byte header. Their Length is
    // taken from their own header.
    void FindSsdts(const uint8_t* header);
    // Bytes 8 and 9 after the start of the "_S<state>_" package in the DSDT;
    // false when there is no DSDT or no such package inside it.
    bool FindSleepPackage(char state, uint8_t out[2]);
    void PrintTableEntry(const String& name, const TableEntry& entry);

    uint8_t RsdpFound = 0;
    uint8_t* TableCopy = nullptr;
    PointerList* Tables = nullptr;
    TableEntry* Current = nullptr;
    uint8_t ReferenceHeader[kHeaderLength] = {};
    uint32_t DsdtAddress = 0;

private:
    bool Append(uint32_t address, uint32_t length);
    TableEntry* EntryAt(int16_t index) const;
    // The length of a table at address, or 0 when it is refused (too short
    // for minimum, too long, or running past 4 GiB).
    static uint32_t UsableLength(uint32_t address, uint32_t length, uint32_t minimum);
    static bool ReadHeader(uint32_t address, uint8_t header[kHeaderLength]);
    void AddRsdtEntries(const uint8_t* table, uint32_t length);
    void AddFacpEntries(const uint8_t* table);

    uint32_t tableCopyLength_ = 0;
};
