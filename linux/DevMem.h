#pragma once
// Physical memory that is not RAM (the ROM area, ACPI tables, a PCI
// configuration window the kernel does not list) and the first MiB, through mmap of /dev/mem without
// O_SYNC (pread gives EFAULT above 1 MiB, and O_SYNC mappings EAGAIN). Pages
// are mapped as they are first touched and kept.
#include <cstdint>
#include <string>
#include <unordered_map>

namespace linuxpc {

class DevMem {
public:
    static constexpr uint64_t kPage = 4096;

    DevMem(std::string path, bool writable) : path_(std::move(path)), writable_(writable) {}
    ~DevMem();
    DevMem(const DevMem&) = delete;
    DevMem& operator=(const DevMem&) = delete;

    // The page holding `physical`, mapped; null with Error() and ErrorCode()
    // (the errno) set when the kernel refused it.
    volatile uint8_t* Page(uint64_t physical);
    bool Writable() const { return writable_; }
    const std::string& Error() const { return error_; }
    int ErrorCode() const { return errorCode_; }

private:
    void Drop();

    std::string path_;
    bool writable_;
    int fd_ = -1;
    std::unordered_map<uint64_t, uint8_t*> pages_;
    std::string error_;
    int errorCode_ = 0;
};

} // namespace linuxpc
