/*
 * Lists PCI ECAM windows, first from the MMCONFIG or ECAM lines of /proc/iomem and, when none is
 * found, from the ACPI MCFG table. Holding finds the window of an address. ConfigFile turns the
 * address into a sysfs config file path and a register offset.
 */
#include "linux/ConfigWindows.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "base/LittleEndian.h"

namespace linuxpc {

namespace {

constexpr size_t kMcfgEntries = 44; // the header and 8 reserved bytes
constexpr size_t kMcfgEntryBytes = 16;

bool ParseWindow(const std::string& line, ConfigWindow& window) {
    unsigned long long first = 0, last = 0;
    unsigned segment = 0, startBus = 0, endBus = 0;
    char kind[16] = {};
    int used = 0;
    // Leading blanks (nested entries) are skipped by the first conversion.
    if (std::sscanf(line.c_str(), " %llx-%llx : PCI %15s %x [bus %x-%x]%n", &first, &last, kind, &segment, &startBus,
                    &endBus, &used) != 6 ||
        used == 0) {
        return false;
    }
    const std::string name = kind;
    if ((name != "MMCONFIG" && name != "ECAM") || last < first || segment > 0xFFFF || startBus > endBus ||
        endBus > 0xFF) {
        return false;
    }
    window = ConfigWindow{first, last, static_cast<uint16_t>(segment), static_cast<uint8_t>(startBus),
                          static_cast<uint8_t>(endBus)};
    return true;
}

} // namespace

ConfigWindows ConfigWindows::FromIomem(std::istream& iomem) {
    ConfigWindows result;
    std::string line;
    while (std::getline(iomem, line)) {
        ConfigWindow window;
        if (ParseWindow(line, window)) result.windows_.push_back(window);
    }
    return result;
}

ConfigWindows ConfigWindows::FromMcfg(const std::vector<uint8_t>& table) {
    ConfigWindows result;
    if (table.size() < kMcfgEntries || table[0] != 'M' || table[1] != 'C' || table[2] != 'F' || table[3] != 'G') {
        return result;
    }
    // The table's own length, at byte 4, limits the entries but never reaches past the bytes read.
    const size_t length = static_cast<size_t>(le::Get32(table.data() + 4));
    const size_t end = length < table.size() ? length : table.size();
    for (size_t at = kMcfgEntries; at + kMcfgEntryBytes <= end; at += kMcfgEntryBytes) {
        const uint64_t base = le::Get64(table.data() + at);
        ConfigWindow window;
        window.segment = le::Get16(table.data() + at + 8);
        window.startBus = table[at + 10];
        window.endBus = table[at + 11];
        // A window past the end of the address space is none.
        const uint64_t span = (uint64_t{window.endBus} + 1) << 20;
        if (window.endBus < window.startBus || base > UINT64_MAX - span) continue;
        // The base is that of bus 0, whichever bus the window starts at.
        window.first = base + (uint64_t{window.startBus} << 20);
        window.last = base + span - 1;
        result.windows_.push_back(window);
    }
    return result;
}

ConfigWindows ConfigWindows::Of(const Root& root) {
    std::ifstream iomem(root.Path("/proc/iomem"));
    ConfigWindows windows = FromIomem(iomem);
    if (!windows.windows_.empty()) return windows;
    std::ifstream mcfg(root.Path("/sys/firmware/acpi/tables/MCFG"), std::ios::binary);
    // A missing table reads as no bytes, and FromMcfg then returns no windows.
    return FromMcfg(std::vector<uint8_t>(std::istreambuf_iterator<char>(mcfg), {}));
}

const ConfigWindow* ConfigWindows::Holding(uint64_t address) const {
    for (const ConfigWindow& window : windows_) {
        if (address >= window.first && address <= window.last) return &window;
    }
    return nullptr;
}

std::string ConfigWindows::ConfigFile(const ConfigWindow& window, uint64_t address, uint16_t& reg) {
    const uint64_t offset = address - window.first;
    // Bits 20 and up give the bus, 15 to 19 the device, 12 to 14 the function and 0 to 11 the
    // register. With first E0000000h and bus 0, E00FA010h gives device 31, function 2 and register
    // 10h, in 0000:00:1f.2.
    const unsigned bus = window.startBus + static_cast<unsigned>(offset >> 20);
    const unsigned device = static_cast<unsigned>(offset >> 15) & 0x1F;
    const unsigned function = static_cast<unsigned>(offset >> 12) & 0x7;
    reg = static_cast<uint16_t>(offset & 0xFFF);
    char name[64];
    std::snprintf(name, sizeof name, "/sys/bus/pci/devices/%04x:%02x:%02x.%u/config", window.segment, bus & 0xFF,
                  device, function);
    return name;
}

} // namespace linuxpc
