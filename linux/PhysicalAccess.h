#pragma once
// Physical memory on Linux: RAM above 1 MiB through /proc/kcore (read
// only), reads inside the kernel's PCI configuration windows from the
// functions' configuration files in sysfs, everything else through
// /dev/mem mappings. A range the kernel refuses ends the run with one line
// naming the address (and, for EPERM, the boot parameter iomem=relaxed that
// ranges held by the firmware or a driver need).
#include <cstdint>
#include <memory>
#include <string>

#include "linux/ConfigWindows.h"
#include "linux/DevMem.h"
#include "linux/Kcore.h"
#include "linux/RamRanges.h"
#include "linux/Root.h"

namespace linuxpc {

class PhysicalAccess {
public:
    // `writable` false opens /dev/mem read-only (probe and capture).
    PhysicalAccess(const Root& root, bool writable);

    // One access of 1, 2 or 4 bytes (a single access of that width where
    // the address is aligned). Raise a fault (host::RunEnd) when refused.
    uint32_t Read(uint64_t address, unsigned bytes);
    void Write(uint64_t address, unsigned bytes, uint32_t value);
    // Bytes in ascending order; false with `error` set instead of a fault.
    bool ReadBytes(uint64_t address, uint8_t* out, size_t count, std::string& error);

    bool IsRam(uint64_t address) const;
    const ConfigWindows& Windows() const { return windows_; }

private:
    bool ReadOne(uint64_t address, unsigned bytes, uint32_t& value, std::string& error);
    void ReadConfig(const ConfigWindow& window, uint64_t address, unsigned bytes, uint32_t& value);
    std::string Refusal(uint64_t address, int errorCode, const std::string& detail) const;

    Root root_;
    RamRanges ram_;
    ConfigWindows windows_;
    DevMem devMem_;
    std::unique_ptr<Kcore> kcore_;
};

} // namespace linuxpc
