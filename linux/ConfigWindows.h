#pragma once
// The kernel's memory-mapped PCI configuration windows: the "PCI MMCONFIG"
// (older kernels) or "PCI ECAM" entries of /proc/iomem, at any depth, else
// the ACPI MCFG table. Under a strict /dev/mem the kernel refuses them; a
// read inside one is served from the function's configuration file in
// sysfs, which gives what the hardware would answer.
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "linux/Root.h"

namespace linuxpc {

struct ConfigWindow {
    uint64_t first = 0;
    uint64_t last = 0; // inclusive
    uint16_t segment = 0;
    uint8_t startBus = 0;
    uint8_t endBus = 0;
};

class ConfigWindows {
public:
    // "b0000000-bfffffff : PCI MMCONFIG 0000 [bus 00-ff]".
    static ConfigWindows FromIomem(std::istream& iomem);
    // The allocation entries of an MCFG table's bytes.
    static ConfigWindows FromMcfg(const std::vector<uint8_t>& table);
    // /proc/iomem first, the MCFG table in sysfs when iomem lists none.
    static ConfigWindows Of(const Root& root);

    const std::vector<ConfigWindow>& All() const { return windows_; }
    const ConfigWindow* Holding(uint64_t address) const;
    // The function's configuration file for an address inside `window`,
    // and the register's offset in it.
    static std::string ConfigFile(const ConfigWindow& window, uint64_t address, uint16_t& reg);

private:
    std::vector<ConfigWindow> windows_;
};

} // namespace linuxpc
