#pragma once
// Firmware-visible buffers on Linux: whole pages mapped, locked in memory
// (mlock) and looked up in the page map, so that their physical address
// stays valid while the firmware reads them. A buffer must lie below 4 GiB
// and, when it spans pages, on consecutive frames; a mapping that does not
// is set aside and another tried, a bounded number of times.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "linux/PageFrames.h"
#include "platform/LowMemory.h"

namespace linuxpc {

class LinuxLowMemory : public platform::LowMemory {
public:
    static constexpr int kAttempts = 16;
    static constexpr uint32_t kMaxBytes = 64 * 1024;

    explicit LinuxLowMemory(FrameLookup frames) : frames_(std::move(frames)) {}
    ~LinuxLowMemory() override;
    LinuxLowMemory(const LinuxLowMemory&) = delete;
    LinuxLowMemory& operator=(const LinuxLowMemory&) = delete;

    bool Allocate(uint32_t size, platform::LowBuffer& out) override;
    void Free(const platform::LowBuffer& buffer) override;

    // The bytes of a held buffer at `physical` when all `count` of them lie
    // in it, else null: the backend reads its own buffers through them.
    uint8_t* Find(uint64_t physical, uint32_t count);
    // Why the last Allocate failed.
    const std::string& Error() const { return error_; }
    // The buffers held, in address order.
    std::vector<platform::LowBuffer> Buffers() const;

private:
    struct Block {
        uint8_t* data;
        size_t length; // mapped bytes
        uint32_t size; // bytes asked for
    };
    bool Usable(uint8_t* data, size_t length, uint64_t& physical);

    FrameLookup frames_;
    std::map<uint64_t, Block> held_; // physical address -> block
    std::string error_;
};

} // namespace linuxpc
