#pragma once
// This PC after the restart, as status, cancel and result see it: the
// running firmware's "$CN1368$" block (read as probe reads it, writing
// nothing), the flash request through efivarfs or through the firmware's
// SMI handler (the tool's own variable services, started as a run starts
// them), and the mounted FAT file systems. A delete or a removed file is
// synced to disk before it is reported done.
#include <string>

#include "host/staged/BoardView.h"
#include "linux/Kernel.h"
#include "linux/LinuxPc.h"

namespace linuxpc {

class BoardAfterRestart : public staged::BoardView {
public:
    // With Transport::Smi the pc must be writable (the SMI is a port write).
    BoardAfterRestart(LinuxPc& pc, Kernel& kernel, Transport transport)
        : pc_(pc), kernel_(kernel), transport_(transport) {}

    std::optional<FirmwareInfoBlock> RunningBlock() override;
    staged::RequestRead ReadRequest() override;
    std::string DeleteRequest() override;
    std::vector<std::string> FatRoots() override;
    std::string FatRootsName() const override { return "mounted FAT file system"; }
    std::string RemoveFile(const std::string& path) override;

    // What stopped a read through the tool's library (a range the kernel
    // refused), if anything.
    const std::string& Stopped() const { return stopped_; }

private:
    LinuxPc& pc_;
    Kernel& kernel_;
    Transport transport_;
    std::string stopped_;
};

} // namespace linuxpc
