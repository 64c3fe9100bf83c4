// The generated ACPI tables, read back by a parser of the test's own: the
// RSDP found by a scan of the ROM area, every length and checksum, the RSDT
// pointers and the FACP's offsets 36, 40 and 48.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "TestMemory.h"
#include "sim/firmware/AcpiTableBuilder.h"

namespace sim {
namespace {

// Little-endian dword. The top byte is widened to unsigned first, so the shift by 24 cannot
// overflow a signed int.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
// Byte sum modulo 256; a table whose checksum is right sums to 0.
uint8_t Sum(const uint8_t* p, uint32_t n) {
    uint8_t s = 0;
    while (n-- > 0) s = static_cast<uint8_t>(s + *p++);
    return s;
}

// Walk fills tables from the RSDT entries; FACS and DSDT come from the FACP and XSDT from the
// RSDP.
struct Parsed {
    // 0 means the scan found no RSDP.
    uint32_t rsdp = 0;
    std::map<std::string, std::vector<uint32_t>> tables; // signature -> addresses
};

class AcpiReader {
public:
    explicit AcpiReader(test::TestMemory& memory) : memory_(memory) {}

    // Checks a table with a header at address and returns its signature.
    std::string Table(uint32_t address) {
        uint8_t* header = memory_.At(address, 36);
        if (header == nullptr) {
            ADD_FAILURE() << "table header outside memory at " << std::hex << address;
            return "";
        }
        std::string signature(reinterpret_cast<char*>(header), 4);
        uint32_t length = U32(header + 4);
        uint8_t* table = memory_.At(address, length);
        if (table == nullptr) {
            ADD_FAILURE() << signature << " runs outside memory";
            return signature;
        }
        if (signature == "FACS") {
            EXPECT_EQ(length, 64u);
        } else {
            EXPECT_GE(length, 36u) << signature;
            EXPECT_EQ(Sum(table, length), 0) << signature << " checksum";
        }
        return signature;
    }

    Parsed Walk() {
        Parsed parsed;
        // Scans E0000h–FFFFFh on 16-byte boundaries. A match needs both the signature and a zero
        // sum over the first 20 bytes, so stray signature text is passed over.
        for (uint32_t a = 0xE0000; a < 0x100000; a += 16) {
            uint8_t* p = memory_.At(a, 20);
            if (p != nullptr && std::memcmp(p, "RSD PTR ", 8) == 0 && Sum(p, 20) == 0) {
                parsed.rsdp = a;
                break;
            }
        }
        // Without an RSDP there is nothing further to walk.
        if (parsed.rsdp == 0) return parsed;
        uint8_t* rsdp = memory_.At(parsed.rsdp, 20);
        // Revision 2 and up carry a 36-byte extended structure. Its length at offset 20 must be
        // 36. The XSDT address has its low half at 24 and a high half at 28, which must be 0 here.
        if (rsdp[15] >= 2) {
            uint8_t* extended = memory_.At(parsed.rsdp, 36);
            EXPECT_EQ(U32(extended + 20), 36u);
            EXPECT_EQ(Sum(extended, 36), 0) << "extended checksum";
            uint32_t xsdt = U32(extended + 24);
            EXPECT_EQ(Table(xsdt), "XSDT");
            EXPECT_EQ(U32(extended + 28), 0u);
            parsed.tables["XSDT"].push_back(xsdt);
        }
        uint32_t rsdt = U32(rsdp + 16);
        EXPECT_EQ(Table(rsdt), "RSDT");
        // RSDT entries are dwords from offset 36 up to the table's length, and each is the address
        // of a table.
        uint8_t* r = memory_.At(rsdt, U32(memory_.At(rsdt, 36) + 4));
        for (uint32_t at = 36; at + 4 <= U32(r + 4); at += 4) {
            uint32_t pointer = U32(r + at);
            std::string signature = Table(pointer);
            parsed.tables[signature].push_back(pointer);
            // The FACP leads on to the FACS at offset 36 and the DSDT at 40. Both addresses are
            // recorded even when their checks fail.
            if (signature == "FACP") {
                uint8_t* facp = memory_.At(pointer, 52);
                EXPECT_EQ(Table(U32(facp + 36)), "FACS");
                EXPECT_EQ(Table(U32(facp + 40)), "DSDT");
                parsed.tables["FACS"].push_back(U32(facp + 36));
                parsed.tables["DSDT"].push_back(U32(facp + 40));
            }
        }
        return parsed;
    }

private:
    test::TestMemory& memory_;
};

// One layout: RSDP revision, SSDT count, whether a FACP is built, and the SMI command port written
// into it.
struct Case {
    const char* what;
    uint8_t revision;
    uint8_t ssdts;
    bool facp;
    uint16_t port;
};

// Test names show the case, not the bytes of the case object.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class AcpiTables : public ::testing::TestWithParam<Case> {};

TEST_P(AcpiTables, ReadBackByAnIndependentParser) {
    const Case& c = GetParam();
    AcpiConfig config;
    config.rsdpRevision = c.revision;
    config.ssdtCount = c.ssdts;
    config.facp = c.facp;
    config.smiCommandPort = c.port;
    config.rsdpAddress = 0xF0120;
    AcpiLayout layout = BuildAcpiTables(config, 0x3FF0001); // rounded up to 64 bytes

    test::TestMemory memory;
    // The two regions cover the ROM area the reader scans and 64 KiB from the tables address.
    // Writing any image outside them fails the test.
    memory.AddRegion(0xE0000, 0x20000);
    memory.AddRegion(0x3FF0000, 0x10000);
    for (const MemoryImage& image : layout.images) {
        ASSERT_TRUE(memory.Write(image.address, image.bytes.data(), static_cast<uint32_t>(image.bytes.size())));
    }

    Parsed parsed = AcpiReader(memory).Walk();
    // The scan must find the RSDP exactly where the config placed it.
    ASSERT_EQ(parsed.rsdp, 0xF0120u);
    EXPECT_EQ(memory.At(parsed.rsdp, 16)[15], c.revision);
    EXPECT_EQ(parsed.tables["SSDT"].size(), c.ssdts);
    // SSDT addresses must match the layout's in both number and order.
    EXPECT_EQ(parsed.tables["SSDT"], layout.ssdts);
    if (!c.facp) {
        EXPECT_EQ(parsed.tables.count("FACP"), 0u);
        return;
    }
    ASSERT_EQ(parsed.tables["FACP"].size(), 1u);
    uint32_t facp = parsed.tables["FACP"][0];
    // The SMI command port sits as a dword at FACP offset 48.
    EXPECT_EQ(U32(memory.At(facp + 48, 4)), c.port);
    // The FACP length depends on the RSDP revision: 116 bytes for revision 0, 244 for revision 2.
    EXPECT_EQ(U32(memory.At(facp + 4, 4)), c.revision == 0 ? 116u : 244u);
    // The FACS must start on a 64-byte boundary.
    EXPECT_EQ(parsed.tables["FACS"][0] % 64, 0u);

    // The DSDT holds "_S5_" followed by the package opcode, with SLP_TYPa 5.
    uint32_t dsdt = parsed.tables["DSDT"][0];
    uint32_t length = U32(memory.At(dsdt + 4, 4));
    // The whole DSDT, header included, is searched as raw bytes.
    std::string body(reinterpret_cast<char*>(memory.At(dsdt, length)), length);
    size_t s5 = body.find(std::string("_S5_\x12", 5));
    ASSERT_NE(s5, std::string::npos);
    EXPECT_EQ(body.substr(s5 + 5, 6), std::string("\x08\x04\x0A\x05\x0A\x05", 6));
}

// Instances are named after each case's `what`, so a failure reads as, for example,
// Layouts/AcpiTables.ReadBackByAnIndependentParser/rev2_ssdts.
INSTANTIATE_TEST_SUITE_P(Layouts, AcpiTables,
                         ::testing::Values(Case{"rev0", 0, 0, true, 0xB2}, Case{"rev2_ssdts", 2, 3, true, 0xB0},
                                           Case{"no_facp", 0, 1, false, 0xB2}),
                         [](const auto& param) { return std::string(param.param.what); });

// Uses the largest set: revision 2 with eight SSDTs. Every pair of images must be disjoint, and
// every image but the RSDP must end by 101000h.
TEST(AcpiTables, LargestSetFitsItsRoomWithoutOverlaps) {
    AcpiConfig config;
    config.rsdpRevision = 2;
    config.ssdtCount = 8;
    AcpiLayout layout = BuildAcpiTables(config, 0x100000);
    for (size_t i = 0; i < layout.images.size(); ++i) {
        for (size_t j = i + 1; j < layout.images.size(); ++j) {
            const MemoryImage& a = layout.images[i];
            const MemoryImage& b = layout.images[j];
            // Ranges are half-open, so images that only touch count as apart. An image ending at
            // 100080h and one starting there do not overlap.
            bool apart = a.address + a.bytes.size() <= b.address || b.address + b.bytes.size() <= a.address;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
        // Board files reserve 4 KiB from the tables address.
        if (layout.images[i].address != layout.rsdp) {
            EXPECT_LE(layout.images[i].address + layout.images[i].bytes.size(), 0x100000u + 0x1000u);
        }
    }
}

} // namespace
} // namespace sim
