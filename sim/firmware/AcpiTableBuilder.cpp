/*
 * Builds ACPI table images, in memory order, for the firmware to copy into the PC. BuildAcpiTables
 * first builds the DSDT and SSDTs to learn their sizes. It then assigns the block's addresses with
 * one bump allocator and builds the RSDP, RSDT, optional XSDT, FACP and FACS, whose contents are
 * those addresses. Table wraps each body in the 36-byte header and fixes its checksum last, and
 * the AML helpers supply the definition block bodies.
 */
#include "sim/firmware/AcpiTableBuilder.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/LittleEndian.h"
#include "sim/firmware/Aml.h"
#include "sim/firmware/Checksum.h"

namespace sim {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kHeaderSize = 36;
constexpr uint32_t kFacsSize = 64;
constexpr uint32_t kFacpSizeV1 = 116; // ACPI 1.0 layout
constexpr uint32_t kFacpSizeV3 = 244; // ACPI 2.0 layout with the 64-bit fields
constexpr char kOemTableId[] = "SIMBOARD";
constexpr char kCreatorId[] = "TVXS";
constexpr uint32_t kCreatorRevision = 0x20261201;

// Fixed hardware of the simulated chipset, as the FACP describes it.
constexpr uint16_t kSciInterrupt = 9;
constexpr uint8_t kAcpiEnable = 0xA0, kAcpiDisable = 0xA1;
constexpr uint32_t kPmBase = 0x800;
constexpr uint32_t kFacpFlags = 0x0001 | 0x0004 | 0x0010 | 0x0020 | 0x0080; // WBINVD, C1, PWR/SLP button, RTC S4

// alignment must be a power of two; e.g. AlignUp(68h, 16) = 70h.
uint32_t AlignUp(uint32_t value, uint32_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

// Space-pads text and cuts it to width, as the fixed-width ID fields need; no terminator is
// written.
void PutText(uint8_t* at, const std::string& text, size_t width) {
    std::memset(at, ' ', width);
    std::memcpy(at, text.data(), std::min(text.size(), width));
}

// A table: the 36-byte header with its length and checksum, then the body.
Bytes Table(const char* signature, uint8_t revision, const Bytes& body, const AcpiConfig& config) {
    Bytes table(kHeaderSize + body.size());
    // Header offsets: 4 length, 8 revision, 9 checksum, 10 OEM ID, 16 OEM table ID, 24 OEM
    // revision, 28 creator ID, 32 creator revision.
    std::memcpy(table.data(), signature, 4);
    le::Put32(&table[4], static_cast<uint32_t>(table.size()));
    table[8] = revision;
    PutText(&table[10], config.oemId, 6);
    PutText(&table[16], kOemTableId, 8);
    le::Put32(&table[24], 1);
    std::memcpy(&table[28], kCreatorId, 4);
    le::Put32(&table[32], kCreatorRevision);
    std::copy(body.begin(), body.end(), table.begin() + kHeaderSize);
    // Computed last, while byte 9 is still the vector's initial 0, so the sum of the whole table
    // with this byte in it is 0 mod 256.
    table[9] = ChecksumByte(table.data(), table.size());
    return table;
}

Bytes Facs(uint8_t version) {
    Bytes facs(kFacsSize);
    std::memcpy(facs.data(), "FACS", 4);
    le::Put32(&facs[4], kFacsSize);
    le::Put32(&facs[8], 0x00005A17); // hardware signature
    facs[32] = version;
    return facs;
}

Bytes FacpBody(const AcpiConfig& config, uint32_t facs, uint32_t dsdt, bool extended) {
    Bytes body((extended ? kFacpSizeV3 : kFacpSizeV1) - kHeaderSize);
    // Maps a FACP table offset to the body, so the offsets below are those of the whole table;
    // at(36) is body[0].
    auto at = [&](size_t tableOffset) { return &body[tableOffset - kHeaderSize]; };
    le::Put32(at(36), facs);
    le::Put32(at(40), dsdt);
    if (extended) *at(45) = 1; // preferred profile: desktop
    le::Put16(at(46), kSciInterrupt);
    le::Put32(at(48), config.smiCommandPort);
    *at(52) = kAcpiEnable;
    *at(53) = kAcpiDisable;
    le::Put32(at(56), kPmBase);               // PM1a event block
    le::Put32(at(64), kPmBase + 4);           // PM1a control block
    le::Put32(at(76), kPmBase + 8);           // PM timer
    le::Put32(at(80), kPmBase + 0x20);        // GPE0 block
    *at(88) = 4;                              // PM1 event length
    *at(89) = 2;                              // PM1 control length
    *at(91) = 4;                              // PM timer length
    *at(92) = 8;                              // GPE0 block length
    le::Put16(at(96), 101);                   // C2 not supported
    le::Put16(at(98), 1001);                  // C3 not supported
    *at(108) = 0x32;                          // CMOS century register
    if (extended) le::Put16(at(109), 0x0003); // legacy devices, 8042
    le::Put32(at(112), kFacpFlags);
    if (extended) {
        // Reset register: port CF9h, value 06h.
        *at(116) = 1;
        *at(117) = 8;
        *at(119) = 1;
        le::Put64(at(120), 0xCF9);
        *at(128) = 0x06;
        le::Put64(at(140), dsdt); // X_DSDT; X_FIRMWARE_CTRL stays 0
    }
    return body;
}

Bytes PointerTable(const char* signature, const std::vector<uint32_t>& pointers, uint32_t width,
                   const AcpiConfig& config) {
    // Entries are 4 bytes for the RSDT and 8 for the XSDT, each one a zero-extended table address.
    Bytes body(pointers.size() * width);
    for (size_t i = 0; i < pointers.size(); ++i) {
        if (width == 8)
            le::Put64(&body[i * 8], pointers[i]);
        else
            le::Put32(&body[i * 4], pointers[i]);
    }
    return Table(signature, 1, body, config);
}

Bytes Rsdp(const AcpiConfig& config, uint32_t rsdt, uint32_t xsdt) {
    bool v2 = config.rsdpRevision >= 2;
    Bytes rsdp(v2 ? 36 : 20);
    std::memcpy(rsdp.data(), "RSD PTR ", 8);
    PutText(&rsdp[9], config.oemId, 6);
    rsdp[15] = config.rsdpRevision;
    le::Put32(&rsdp[16], rsdt);
    if (v2) {
        le::Put32(&rsdp[20], 36);
        le::Put64(&rsdp[24], xsdt);
    }
    // The first checksum covers the 20-byte 1.0 form. It is set before the extended one, which
    // covers all 36 bytes and so includes it.
    rsdp[8] = ChecksumByte(rsdp.data(), 20);
    if (v2) rsdp[32] = ChecksumByte(rsdp.data(), 36);
    return rsdp;
}

Bytes SsdtBody(uint8_t index) {
    // E.g. index 12 gives the name SSD2 with the value 13.
    return aml::Scope("\\_SB_", aml::Name("SSD" + std::to_string(index % 10), aml::Integer(index + 1u)));
}

// The DSDT's definition block: the host bridge and the sleep-state packages.
Bytes DsdtBody() {
    using namespace aml;
    Bytes pci0 = Name("_HID", EisaId("PNP0A08"));
    Bytes more = Name("_CID", EisaId("PNP0A03"));
    pci0.insert(pci0.end(), more.begin(), more.end());
    more = Name("_UID", Integer(0));
    pci0.insert(pci0.end(), more.begin(), more.end());

    Bytes body = Scope("\\_SB_", Device("PCI0", pci0));
    for (const Bytes& sleep : {Name("_S0_", Package({0, 0, 0, 0})), Name("_S3_", Package({3, 3, 0, 0})),
                               Name("_S4_", Package({4, 4, 0, 0})), Name("_S5_", Package({5, 5, 0, 0}))}) {
        body.insert(body.end(), sleep.begin(), sleep.end());
    }
    return body;
}

} // namespace

AcpiLayout BuildAcpiTables(const AcpiConfig& config, uint32_t tablesAddress) {
    AcpiLayout layout;
    bool extended = config.rsdpRevision >= 2;
    uint8_t tableRevision = extended ? 2 : 1; // DSDT revision 2: 64-bit integers
    uint32_t next = AlignUp(tablesAddress, 64);
    // Returns next and moves it to the 16-byte boundary after the structure; e.g. from N, size 40
    // returns N and leaves next at N + 30h.
    auto place = [&](uint32_t size) {
        uint32_t address = next;
        next = AlignUp(next + size, 16);
        return address;
    };

    // Addresses first, as the tables point at each other.
    Bytes dsdt = Table("DSDT", tableRevision, DsdtBody(), config);
    std::vector<Bytes> ssdts;
    for (uint8_t i = 0; i < config.ssdtCount; ++i) ssdts.push_back(Table("SSDT", tableRevision, SsdtBody(i), config));
    uint32_t facpSize = extended ? kFacpSizeV3 : kFacpSizeV1;
    size_t pointerCount = (config.facp ? 1 : 0) + ssdts.size();

    // The FACS comes first so that it sits on the 64-byte aligned start. E.g. with a FACP, no
    // SSDTs, revision 0 and start N: FACS at N, RSDT at N+40h (40 bytes), FACP at N+70h (116
    // bytes), DSDT at N+F0h.
    if (config.facp) layout.facs = place(kFacsSize);
    // Sized from pointerCount, which must stay equal to the number of entries pushed into pointers
    // below.
    layout.rsdt = place(kHeaderSize + 4 * static_cast<uint32_t>(pointerCount));
    if (extended) layout.xsdt = place(kHeaderSize + 8 * static_cast<uint32_t>(pointerCount));
    if (config.facp) {
        layout.facp = place(facpSize);
        layout.dsdt = place(static_cast<uint32_t>(dsdt.size()));
    }
    for (const Bytes& ssdt : ssdts) layout.ssdts.push_back(place(static_cast<uint32_t>(ssdt.size())));
    // The RSDP stays outside the block, at its own ROM-area address.
    layout.rsdp = config.rsdpAddress;

    // Both lists give the FACP first, then the SSDTs in order; the FACS and DSDT are reached only
    // through the FACP.
    std::vector<uint32_t> pointers;
    if (config.facp) pointers.push_back(layout.facp);
    pointers.insert(pointers.end(), layout.ssdts.begin(), layout.ssdts.end());

    layout.images.push_back({layout.rsdp, Rsdp(config, layout.rsdt, layout.xsdt)});
    layout.images.push_back({layout.rsdt, PointerTable("RSDT", pointers, 4, config)});
    if (extended) layout.images.push_back({layout.xsdt, PointerTable("XSDT", pointers, 8, config)});
    if (config.facp) {
        // FACP revision 3 goes with the 244-byte layout, and revision 1 with the 116-byte one.
        layout.images.push_back({layout.facp, Table("FACP", extended ? 3 : 1,
                                                    FacpBody(config, layout.facs, layout.dsdt, extended), config)});
        layout.images.push_back({layout.facs, Facs(extended ? 1 : 0)});
        layout.images.push_back({layout.dsdt, dsdt});
    }
    for (size_t i = 0; i < ssdts.size(); ++i) layout.images.push_back({layout.ssdts[i], ssdts[i]});
    return layout;
}

} // namespace sim
