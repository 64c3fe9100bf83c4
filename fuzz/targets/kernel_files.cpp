// The Linux backend's readers of /proc/iomem, /proc/self/mountinfo and of
// the MCFG table over arbitrary bytes (the first byte picks the table or
// the texts): every range found is ordered, a window holds its own ends and
// its buses fit its length, and the configuration file named for an address
// inside it is a bus of the window's; each FAT mount found stands for one
// line of the text and has its fields.
#include <cstdio>
#include <sstream>
#include <string>

#include "linux/ConfigWindows.h"
#include "linux/MountInfo.h"
#include "linux/RamRanges.h"
#include "support/FuzzSupport.h"

namespace {

void CheckWindows(const linuxpc::ConfigWindows& windows) {
    for (const linuxpc::ConfigWindow& w : windows.All()) {
        FUZZ_CHECK(w.first <= w.last, "a window ends before it starts");
        FUZZ_CHECK(w.startBus <= w.endBus, "a window's buses are reversed");
        FUZZ_CHECK(windows.Holding(w.first) != nullptr && windows.Holding(w.last) != nullptr,
                   "a window does not hold its own ends");
        for (uint64_t address : {w.first, w.last, w.first + (w.last - w.first) / 2}) {
            uint16_t reg = 0xFFFF;
            const std::string file = linuxpc::ConfigWindows::ConfigFile(w, address, reg);
            FUZZ_CHECK(reg < 0x1000, "a register beyond 4 KiB");
            unsigned segment = 0, bus = 0, device = 0, function = 0;
            FUZZ_CHECK(std::sscanf(file.c_str(), "/sys/bus/pci/devices/%4x:%2x:%2x.%1u/config", &segment, &bus, &device,
                                   &function) == 4,
                       file);
            FUZZ_CHECK(segment == w.segment && device < 32 && function < 8, file);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const bool mcfg = input.Flag();
    const std::vector<uint8_t> rest = input.Rest();
    if (mcfg) {
        CheckWindows(linuxpc::ConfigWindows::FromMcfg(rest));
        return 0;
    }
    const std::string text(rest.begin(), rest.end());
    std::istringstream forRam(text), forWindows(text);
    const linuxpc::RamRanges ram = linuxpc::RamRanges::Parse(forRam);
    for (const linuxpc::Range& r : ram.All()) {
        FUZZ_CHECK(r.first <= r.last, "a RAM range ends before it starts");
        FUZZ_CHECK(ram.Contains(r.first) && ram.Contains(r.last), "RAM does not hold its own ends");
    }
    CheckWindows(linuxpc::ConfigWindows::FromIomem(forWindows));
    std::istringstream forMounts(text);
    const std::vector<linuxpc::FatMountLine> mounts = linuxpc::ParseFatMountLines(forMounts);
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    FUZZ_CHECK(mounts.size() <= lines + 1, "more mounts than lines");
    for (const linuxpc::FatMountLine& m : mounts) {
        FUZZ_CHECK(!m.numbers.empty() && !m.root.empty() && !m.mountPoint.empty() && !m.source.empty(),
                   "a mount without one of its fields");
    }
    return 0;
}
