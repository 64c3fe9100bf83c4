#pragma once
// A copy of this PC as a board file, made by reading only (as Probe): the
// ROM area E0000h-FFFFFh and the ACPI tables as raw memory images, the
// configuration spaces of PCI bus 0, the CMOS registers, the CPUID leaves
// and the MSR the tool reads, the SMI command port, and from efivarfs the
// variables the tool and its records read. `tolvex-pc run --board
// DIR/board.toml` then runs the tool on the copy.
#include <string>
#include <vector>

#include "linux/LinuxPc.h"

namespace linuxpc {

struct CaptureResult {
    std::vector<std::string> files;    // written, relative to the folder
    std::vector<std::string> left_out; // what could not be captured, and why
    std::string stopped;               // a fault that ended the capture early
};

// The pc must be built with writable = false. Throws std::runtime_error
// when the folder cannot be written.
CaptureResult Capture(LinuxPc& pc, const std::string& folder);

} // namespace linuxpc
