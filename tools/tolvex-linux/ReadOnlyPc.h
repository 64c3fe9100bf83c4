#pragma once
// This PC opened for reading only, as probe and capture use it: refuses
// without root or without port access (CommandError), and never writes
// memory, MSRs or variables.
#include <string>

#include "linux/Instructions.h"
#include "linux/Kernel.h"
#include "linux/LinuxPc.h"

namespace tolvexlinux {

class ReadOnlyPc {
public:
    // `needsRoot` is the refusal when not run as root.
    explicit ReadOnlyPc(const std::string& needsRoot);
    linuxpc::LinuxPc& Pc() { return pc_; }

private:
    static linuxpc::LinuxPcOptions Options();

    linuxpc::RealInstructions instructions_;
    linuxpc::RealKernel kernel_;
    linuxpc::LinuxPc pc_;
};

} // namespace tolvexlinux
