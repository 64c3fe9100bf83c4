/*
 * Reads and writes physical addresses by kind. RAM above 1 MiB that /proc/iomem lists is read
 * through kcore and never written. Configuration windows are read through sysfs config files, and
 * everything else goes through mapped /dev/mem pages. Accesses that cross a page or are misaligned
 * are split into single bytes, and each byte picks its own path. Read and Write raise faults,
 * while ReadOne and ReadBytes return errors.
 */
#include "linux/PhysicalAccess.h"

#include <cerrno>
#include <fstream>

#include <fcntl.h>
#include <unistd.h>

#include "host/HexText.h"
#include "host/RunEnd.h"

namespace linuxpc {

namespace {
constexpr uint64_t kOneMiB = 0x100000;

// True when the access ends at or before the end of the page it starts in.
bool InOnePage(uint64_t address, unsigned bytes) { return (address & (DevMem::kPage - 1)) + bytes <= DevMem::kPage; }
} // namespace

PhysicalAccess::PhysicalAccess(const Root& root, bool writable)
    : root_(root), devMem_(root.Path("/dev/mem"), writable) {
    std::ifstream iomem(root.Path("/proc/iomem"));
    ram_ = RamRanges::Parse(iomem);
    windows_ = ConfigWindows::Of(root);
}

// Nothing below 1 MiB counts as RAM, so low memory always goes through /dev/mem.
bool PhysicalAccess::IsRam(uint64_t address) const { return address >= kOneMiB && ram_.Contains(address); }

std::string PhysicalAccess::Refusal(uint64_t address, int errorCode, const std::string& detail) const {
    // EPERM gets its own advice; other errors keep the mapper's text.
    if (errorCode == EPERM) {
        return "the kernel refused physical memory at " + host::Hex(address, 8) +
               " (ranges that the firmware or a driver holds need the boot parameter iomem=relaxed)";
    }
    return "cannot reach physical memory at " + host::Hex(address, 8) + ": " + detail;
}

// A function sysfs does not list answers all ones, as on the bus; so do
// the bytes past the end of its file (256 for a conventional function).
void PhysicalAccess::ReadConfig(const ConfigWindow& window, uint64_t address, unsigned bytes, uint32_t& value) {
    uint16_t reg = 0;
    const std::string path = root_.Path(ConfigWindows::ConfigFile(window, address, reg));
    uint8_t data[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    // Exactly the bytes asked for: each byte of the file is a configuration
    // cycle of the kernel's.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ssize_t got = pread(fd, data, bytes, reg);
        // A short or failed read fills the rest with 0xFF, e.g. 2 of 4 bytes read at the end of
        // the file.
        for (unsigned i = static_cast<unsigned>(got > 0 ? got : 0); i < bytes; ++i) data[i] = 0xFF;
        close(fd);
    }
    // ORs into value, which ReadOne has already zeroed.
    for (unsigned i = 0; i < bytes; ++i) value |= uint32_t{data[i]} << (8 * i);
}

bool PhysicalAccess::ReadOne(uint64_t address, unsigned bytes, uint32_t& value, std::string& error) {
    value = 0;
    if (IsRam(address)) {
        // kcore is opened on the first RAM read and kept for later ones.
        if (!kcore_) kcore_ = std::make_unique<Kcore>(root_.Path("/proc/kcore"));
        uint8_t data[4] = {};
        if (!kcore_->Read(address, data, bytes)) {
            error = "cannot read RAM at " + host::Hex(address, 8) + ": " + kcore_->Error();
            return false;
        }
        for (unsigned i = 0; i < bytes; ++i) value |= uint32_t{data[i]} << (8 * i);
        return true;
    }
    // Misaligned or page-crossing reads recurse per byte, so a 4-byte read at an odd address makes
    // four 1-byte reads. Each of them chooses RAM, config or /dev/mem by itself.
    if (!InOnePage(address, bytes) || (address & (bytes - 1)) != 0) {
        for (unsigned i = 0; i < bytes; ++i) {
            uint32_t byte = 0;
            if (!ReadOne(address + i, 1, byte, error)) return false;
            value |= byte << (8 * i);
        }
        return true;
    }
    // Config windows are checked after the split, so a config read is always aligned and within
    // one page.
    if (const ConfigWindow* window = windows_.Holding(address)) {
        ReadConfig(*window, address, bytes, value);
        return true;
    }
    volatile uint8_t* page = devMem_.Page(address);
    if (page == nullptr) {
        error = Refusal(address, devMem_.ErrorCode(), devMem_.Error());
        return false;
    }
    volatile uint8_t* at = page + (address & (DevMem::kPage - 1));
    // One volatile load of exactly the requested width, at the byte's offset within the mapped
    // page.
    if (bytes == 1) value = *at;
    if (bytes == 2) value = *reinterpret_cast<volatile uint16_t*>(at);
    if (bytes == 4) value = *reinterpret_cast<volatile uint32_t*>(at);
    return true;
}

uint32_t PhysicalAccess::Read(uint64_t address, unsigned bytes) {
    uint32_t value = 0;
    std::string error;
    if (!ReadOne(address, bytes, value, error)) host::RaiseFault(error);
    return value;
}

// Byte by byte, stopping at the first failure; the bytes before it are already in out.
bool PhysicalAccess::ReadBytes(uint64_t address, uint8_t* out, size_t count, std::string& error) {
    for (size_t i = 0; i < count; ++i) {
        uint32_t byte = 0;
        if (!ReadOne(address + i, 1, byte, error)) return false;
        out[i] = static_cast<uint8_t>(byte);
    }
    return true;
}

void PhysicalAccess::Write(uint64_t address, unsigned bytes, uint32_t value) {
    // A read-only object refuses before any path is chosen.
    if (!devMem_.Writable())
        host::RaiseFault("physical memory is open for reading only, a write at " + host::Hex(address, 8) +
                         " was refused");
    if (IsRam(address)) {
        host::RaiseFault("cannot write RAM at " + host::Hex(address, 8) +
                         ": Linux gives no write path to RAM above 1 MiB");
    }
    if (!InOnePage(address, bytes) || (address & (bytes - 1)) != 0) {
        // Split bytes go out little-endian: byte i carries bits 8i to 8i+7, each through the full
        // checks again.
        for (unsigned i = 0; i < bytes; ++i) Write(address + i, 1, (value >> (8 * i)) & 0xFF);
        return;
    }
    volatile uint8_t* page = devMem_.Page(address);
    // A page /dev/mem would not map is a fault, with the same wording as a refused read.
    if (page == nullptr) host::RaiseFault(Refusal(address, devMem_.ErrorCode(), devMem_.Error()));
    volatile uint8_t* at = page + (address & (DevMem::kPage - 1));
    if (bytes == 1) *at = static_cast<uint8_t>(value);
    if (bytes == 2) *reinterpret_cast<volatile uint16_t*>(at) = static_cast<uint16_t>(value);
    if (bytes == 4) *reinterpret_cast<volatile uint32_t*>(at) = value;
}

} // namespace linuxpc
