// The ACPI walk over arbitrary memory: the input is laid into the simulated
// PC's memory as chunks (the RSDP area in the ROM, the tables wherever the
// input puts them). The RSDP is found exactly where the ROM holds a valid
// one; the list never passes its bound; a copied table is the table's own
// bytes, of the length its header gives and within the limit; a sleep
// package's value bytes lie inside the DSDT after its "_Sx_" package.
#include <cstring>
#include <string>
#include <vector>

#include "base/LittleEndian.h"
#include "firmware/AcpiTables.h"
#include "support/FuzzSupport.h"
#include "support/MemoryChunks.h"
#include "support/SimulatedBoard.h"

namespace {

struct Rig {
    Rig() : board(sim::Board()) { board.CreateHardware(); }
    SimulatedBoard board;
};

// The first valid RSDP in the ROM area at 16-byte steps, or 0.
uint32_t ValidRsdp(const MemoryChunks& memory) {
    const std::vector<uint8_t> rom = memory.Read(0xE0000, 0x20000 + 16);
    for (uint32_t offset = 0; offset < 0x20000; offset += 16) {
        const uint8_t* bytes = rom.data() + offset;
        if (std::memcmp(bytes, "RSD PTR ", 8) != 0) continue;
        uint8_t sum = 0;
        for (int i = 0; i < 20; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
        const uint32_t address = 0xE0000 + offset;
        if (sum == 0) return address;
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Rig rig;
    rig.board.out.str("");
    FuzzInput in(data, size);
    const uint8_t choice = in.Byte();
    MemoryChunks memory(rig.board.pc->Memory());
    memory.Lay(in, 16);

    AcpiTables tables;
    const uint32_t rsdp = ValidRsdp(memory);
    FUZZ_CHECK((tables.RsdpFound == 1) == (rsdp != 0), "the RSDP is found exactly when the ROM holds one");

    int16_t count = 0;
    TableEntry entry;
    while (count <= AcpiTables::kMaxEntries + 1 && tables.GetEntry(count, entry)) ++count;
    FUZZ_CHECK(count <= AcpiTables::kMaxEntries, "the list stays within its bound");
    if (rsdp != 0) {
        FUZZ_CHECK(count >= 2 && tables.GetEntry(0, entry) && entry.Address == rsdp, "the RSDP is listed first");
        const uint32_t rsdt = le::Get32(memory.Read(rsdp + 16, 4).data());
        FUZZ_CHECK(tables.GetEntry(1, entry) && entry.Address == rsdt, "the RSDT is listed second");
    } else {
        FUZZ_CHECK(count == 0, "no list without an RSDP");
    }

    for (const char* signature : {"RSDT", "FACP", "DSDT", "FACS", "SSDT", "APIC"}) {
        uint32_t length = 0;
        const uint8_t* copy = tables.CopyTable(String(signature), &length);
        TableEntry found;
        const bool listed = tables.FindTable(String(signature), found);
        if (copy == nullptr) continue;
        FUZZ_CHECK(listed, std::string("a copy of an unlisted ") + signature);
        // The copy is as long as the header says, however short that is
        // (its users check the length they are given).
        FUZZ_CHECK(length >= 1 && length <= AcpiTables::kMaxTableLength, std::string("copy length of ") + signature);
        FUZZ_CHECK(std::memcmp(copy, signature, length < 4 ? length : 4) == 0,
                   std::string("the copy is the ") + signature);
        const std::vector<uint8_t> inMemory = memory.Read(found.Address, length);
        FUZZ_CHECK(std::memcmp(copy, inMemory.data(), length) == 0,
                   std::string("the copy holds the table's bytes: ") + signature);
        if (std::strcmp(signature, "FACS") != 0 && length >= 8) {
            FUZZ_CHECK(length == le::Get32(inMemory.data() + 4),
                       std::string("the copy is as long as the header says: ") + signature);
        }
    }

    for (char state : {'5', '3'}) {
        uint8_t value[2] = {0xAA, 0xAA};
        if (!tables.FindSleepPackage(state, value)) continue;
        TableEntry dsdt;
        FUZZ_CHECK(tables.FindTable(String("DSDT"), dsdt), "a sleep package without a DSDT");
        const std::vector<uint8_t> bytes = memory.Read(dsdt.Address, dsdt.Length);
        const uint8_t pattern[5] = {'_', 'S', static_cast<uint8_t>(state), '_', 0x12};
        bool there = false;
        for (uint32_t i = 0; i + 10 <= bytes.size() && !there; ++i) {
            there =
                std::memcmp(bytes.data() + i, pattern, 5) == 0 && bytes[i + 8] == value[0] && bytes[i + 9] == value[1];
        }
        FUZZ_CHECK(there, "the sleep package's bytes lie inside the DSDT");
    }

    // The SSDT scan reads 8 MiB byte by byte (seconds on the simulated PC):
    // only for inputs that ask for it.
    if (choice == 0xFF) {
        uint32_t length = 0;
        const uint8_t* dsdt = tables.CopyTable(String("DSDT"), &length);
        if (dsdt != nullptr && length >= AcpiTables::kHeaderLength) {
            uint8_t header[AcpiTables::kHeaderLength];
            std::memcpy(header, dsdt, sizeof header);
            const int16_t before = count;
            tables.FindSsdts(header);
            int16_t after = before;
            while (after <= AcpiTables::kMaxEntries + 1 && tables.GetEntry(after, entry)) {
                const std::vector<uint8_t> found = memory.Read(entry.Address, AcpiTables::kHeaderLength);
                FUZZ_CHECK(std::memcmp(found.data(), "SSDT", 4) == 0, "an appended SSDT");
                FUZZ_CHECK(std::memcmp(found.data() + 28, header + 28, 8) == 0, "an SSDT of the DSDT's creator");
                ++after;
            }
            FUZZ_CHECK(after <= AcpiTables::kMaxEntries, "the list stays within its bound after the SSDT scan");
        }
    }
    return 0;
}
