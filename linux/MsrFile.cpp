/*
 * Opens the register file on first use, loading the msr module at most once when the file is
 * missing, and keeps the descriptor until destruction. Read and Write raise faults, while TryRead
 * reports failure instead. An EIO answer is reported as a general-protection fault naming the
 * instruction and register.
 */
#include "linux/MsrFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "host/HexText.h"
#include "host/RunEnd.h"

namespace linuxpc {

namespace {
std::string Failure(const char* what, uint32_t index, int error) {
    // EIO stands for a register that faults; other errors keep their system text.
    if (error == EIO) return std::string("general-protection fault: ") + what + " " + host::Hex(index, 8);
    return std::string(what) + " " + host::Hex(index, 8) + ": " + std::strerror(error);
}
} // namespace

MsrFile::MsrFile(const Root& root, Kernel& kernel, bool writable)
    : path_(root.Path("/dev/cpu/0/msr")), kernel_(kernel), writable_(writable) {}

MsrFile::~MsrFile() {
    if (fd_ >= 0) close(fd_);
}

bool MsrFile::Open(std::string& error) {
    // Already open: later calls reuse the descriptor.
    if (fd_ >= 0) return true;
    const int flags = (writable_ ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    fd_ = open(path_.c_str(), flags);
    // Only a missing file starts the module load, and moduleTried_ keeps it to one attempt even
    // when the second open also fails.
    if (fd_ < 0 && errno == ENOENT && !moduleTried_) {
        moduleTried_ = true;
        if (kernel_.LoadModule("msr")) fd_ = open(path_.c_str(), flags);
    }
    if (fd_ < 0) {
        error = "cannot open " + path_ + " (the msr module): " + std::strerror(errno);
        return false;
    }
    return true;
}

bool MsrFile::TryRead(uint32_t index, uint64_t& value) {
    std::string error;
    // The register number is the file offset; anything short of 8 bytes counts as failure.
    return Open(error) &&
           pread(fd_, &value, sizeof value, static_cast<off_t>(index)) == static_cast<ssize_t>(sizeof value);
}

uint64_t MsrFile::Read(uint32_t index) {
    std::string error;
    if (!Open(error)) host::RaiseFault(error);
    uint64_t value = 0;
    if (pread(fd_, &value, sizeof value, static_cast<off_t>(index)) != static_cast<ssize_t>(sizeof value)) {
        host::RaiseFault(Failure("RDMSR", index, errno));
    }
    return value;
}

void MsrFile::Write(uint32_t index, uint64_t value) {
    std::string error;
    // Checked before opening, so an object opened for reading never attempts the write.
    if (!writable_)
        host::RaiseFault("model-specific registers are open for reading only, WRMSR " + host::Hex(index, 8) +
                         " was refused");
    if (!Open(error)) host::RaiseFault(error);
    if (pwrite(fd_, &value, sizeof value, static_cast<off_t>(index)) != static_cast<ssize_t>(sizeof value)) {
        host::RaiseFault(Failure("WRMSR", index, errno));
    }
}

} // namespace linuxpc
