#pragma once
// Model-specific registers through /dev/cpu/0/msr: an 8-byte read or write
// at the register's number. When the file is missing the msr module is
// loaded once. A register the processor does not implement answers EIO,
// which the processor would have raised as a general-protection fault.
#include <cstdint>
#include <string>

#include "linux/Kernel.h"
#include "linux/Root.h"

namespace linuxpc {

class MsrFile {
public:
    MsrFile(const Root& root, Kernel& kernel, bool writable);
    ~MsrFile();
    MsrFile(const MsrFile&) = delete;
    MsrFile& operator=(const MsrFile&) = delete;

    // Raise a fault (host::RunEnd) when the register cannot be reached.
    uint64_t Read(uint32_t index);
    void Write(uint32_t index, uint64_t value);
    // As Read, false instead of a fault.
    bool TryRead(uint32_t index, uint64_t& value);

private:
    bool Open(std::string& error);

    std::string path_;
    Kernel& kernel_;
    bool writable_;
    int fd_ = -1;
    bool moduleTried_ = false;
};

} // namespace linuxpc
