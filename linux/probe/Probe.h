#pragma once
// What the tool would see on this PC, found by reading only: its own
// library (hardware access, firmware information, ACPI tables) runs over a
// ReadOnlyMachine, PCI functions come from sysfs where it exists, and the
// flash request variable is read from efivarfs (never through an SMI).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "linux/ConfigWindows.h"
#include "linux/LinuxPc.h"

namespace linuxpc {

struct PciFunctionInfo {
    uint8_t device = 0;
    uint8_t function = 0;
    uint16_t vendorId = 0;
    uint16_t deviceId = 0;
    uint32_t classCode = 0; // base class, subclass, programming interface
};

struct ProbeReport {
    bool uefi = false;
    bool efivarfsMounted = false;
    // What the probe's steps searched to their end, in order; a step a stop
    // cut short is not listed, and what it would have found is unknown.
    bool ecamSearched = false, infoSearched = false, acpiSearched = false, pciRead = false, cmosRead = false;
    // The firmware information block, or why there is none.
    bool infoFound = false;
    std::optional<uint32_t> blockAddress;
    std::string model, version, date;
    uint16_t minMajor = 0, minMinor = 0;
    std::optional<uint32_t> rsdp, rsdt, facp;
    std::optional<uint16_t> smiCommandPort;
    bool ecamFound = false;
    uint32_t ecamBase = 0xFFFFFFFFu;
    // The windows the kernel lists, whether or not the tool's search finds them.
    std::vector<ConfigWindow> kernelWindows;
    std::string pciSource; // "sysfs" or "ports"
    std::vector<PciFunctionInfo> pci;
    std::optional<std::string> cmosUpperBank; // "72h/73h" or "74h/75h"
    // The flash request variable's data when present; the note says why not.
    std::optional<std::vector<uint8_t>> flashRequest;
    std::string flashRequestNote;
    // Writes the tool's start-up would have made and the probe did not.
    std::vector<std::string> writesNotMade;
    // What stopped the probe early (a range the kernel refused), if anything.
    std::string stopped;
};

// The pc must be built with writable = false.
ProbeReport Probe(LinuxPc& pc);

} // namespace linuxpc
