/*
 * Maps physical memory one page at a time through /dev/mem. The file is opened on the first Page
 * call and kept open, and each mapping is cached under its page-aligned address. Drop unmaps every
 * cached page, both when the cache is full and in the destructor, before the descriptor is closed.
 */
#include "linux/DevMem.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace linuxpc {

namespace {
// Mappings kept at once; beyond it they are all released and made afresh.
constexpr size_t kMaxPages = 4096;
} // namespace

DevMem::~DevMem() {
    Drop();
    if (fd_ >= 0) close(fd_);
}

void DevMem::Drop() {
    for (auto& [page, mapping] : pages_) munmap(mapping, kPage);
    pages_.clear();
}

volatile uint8_t* DevMem::Page(uint64_t physical) {
    // kPage is a power of two, so the mask clears the low 12 bits: 0x12345 gives page 0x12000.
    const uint64_t page = physical & ~(kPage - 1);
    auto found = pages_.find(page);
    if (found != pages_.end()) return found->second;
    if (fd_ < 0) {
        fd_ = open(path_.c_str(), (writable_ ? O_RDWR : O_RDONLY) | O_CLOEXEC);
        if (fd_ < 0) {
            errorCode_ = errno;
            error_ = "cannot open " + path_ + ": " + std::strerror(errno);
            return nullptr;
        }
    }
    // A full cache unmaps every earlier page, so no pointer from an earlier call may be kept
    // across a later one.
    if (pages_.size() >= kMaxPages) Drop();
    void* mapping =
        mmap(nullptr, kPage, PROT_READ | (writable_ ? PROT_WRITE : 0), MAP_SHARED, fd_, static_cast<off_t>(page));
    // The errno is saved before the message is built. The failed page is not cached, so a later
    // call tries it again.
    if (mapping == MAP_FAILED) {
        errorCode_ = errno;
        error_ = std::string("mmap of /dev/mem: ") + std::strerror(errno);
        return nullptr;
    }
    pages_[page] = static_cast<uint8_t*>(mapping);
    return static_cast<uint8_t*>(mapping);
}

} // namespace linuxpc
