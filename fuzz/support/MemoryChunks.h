#pragma once
// Input laid into the simulated PC's physical memory: chunks of an address
// (u32), a length (u16) and that many bytes. Chunks that are not wholly RAM
// or ROM are left out. Undo puts back what was there before (RAM zero, the
// ROM FFh), so that every input starts from the same memory.
#include <cstdint>
#include <utility>
#include <vector>

#include "sim/PhysicalMemory.h"
#include "support/FuzzSupport.h"

class MemoryChunks {
public:
    explicit MemoryChunks(sim::PhysicalMemory& memory) : memory_(memory) {}
    ~MemoryChunks() { Undo(); }
    MemoryChunks(const MemoryChunks&) = delete;
    MemoryChunks& operator=(const MemoryChunks&) = delete;

    // Lays chunks from the input until it ends or `most` were read.
    void Lay(FuzzInput& in, int most) {
        for (int i = 0; i < most && in.Left() >= 6; ++i) {
            const uint32_t address = in.Dword();
            const std::vector<uint8_t> bytes = in.Bytes(in.Word());
            if (!bytes.empty()) Write(address, bytes);
        }
    }

    void Write(uint32_t address, const std::vector<uint8_t>& bytes) {
        std::vector<uint8_t> before(bytes.size());
        if (!memory_.ReadBytes(address, before.data(), before.size())) return;
        if (!memory_.WriteBytes(address, bytes.data(), bytes.size())) return;
        written_.emplace_back(address, std::move(before));
    }

    void Undo() {
        for (auto it = written_.rbegin(); it != written_.rend(); ++it) {
            memory_.WriteBytes(it->first, it->second.data(), it->second.size());
        }
        written_.clear();
    }

    // What the processor would read: FFh where nothing answers.
    std::vector<uint8_t> Read(uint32_t address, uint32_t count) const {
        std::vector<uint8_t> bytes(count, 0xFF);
        if (memory_.ReadBytes(address, bytes.data(), count)) return bytes;
        for (uint32_t i = 0; i < count; ++i) memory_.ReadBytes(address + i, &bytes[i], 1);
        return bytes;
    }

private:
    sim::PhysicalMemory& memory_;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> written_;
};
