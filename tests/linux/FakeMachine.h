#pragma once
// Recording stand-ins for what the Linux backend executes: the
// instructions (every port access and SMI port write is recorded and
// answered by a simulated board's ports and firmware) and the kernel calls
// (sync, reboot, module loading), plus a page-frame lookup that gives the
// backend's locked pages frames in the board's conventional memory.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "linux/Instructions.h"
#include "linux/Kernel.h"
#include "linux/LinuxLowMemory.h"
#include "sim/SimPc.h"

namespace fakeroot {

struct PortAccess {
    bool out = false;
    uint16_t port = 0;
    unsigned bytes = 0;
    uint32_t value = 0;
};

class RecordingInstructions : public linuxpc::Instructions {
public:
    explicit RecordingInstructions(sim::SimPc& pc) : pc_(pc) {}

    // The backend's buffers, copied into the board's memory before an SMI
    // and back after it, so that the board's firmware handler serves them.
    void ShareBuffers(linuxpc::LinuxLowMemory* pages) { pages_ = pages; }

    int Iopl(int level) override {
        iopl.push_back(level);
        return 0;
    }
    uint8_t In8(uint16_t port) override { return static_cast<uint8_t>(In(port, 1)); }
    uint16_t In16(uint16_t port) override { return static_cast<uint16_t>(In(port, 2)); }
    uint32_t In32(uint16_t port) override { return In(port, 4); }
    void Out8(uint16_t port, uint8_t value) override { Out(port, 1, value); }
    void Out16(uint16_t port, uint16_t value) override { Out(port, 2, value); }
    void Out32(uint16_t port, uint32_t value) override { Out(port, 4, value); }
    void OutWithRegisters(linuxpc::SmiCall& registers) override {
        smis.push_back(registers);
        if (pages_ != nullptr) {
            for (const platform::LowBuffer& b : pages_->Buffers()) pc_.Memory().WriteBytes(b.address, b.data, b.size);
        }
        platform::SmiRegisters r;
        r.eax = registers.eax;
        r.ebx = registers.ebx;
        r.esi = registers.esi;
        r.edx = registers.edx;
        pc_.Machine().OutWithRegisters(r);
        if (pages_ != nullptr) {
            for (const platform::LowBuffer& b : pages_->Buffers()) pc_.Memory().ReadBytes(b.address, b.data, b.size);
        }
    }
    platform::CpuidResult Cpuid(uint32_t leaf, uint32_t subleaf) override { return pc_.Machine().Cpuid(leaf, subleaf); }

    std::vector<PortAccess> ports;
    std::vector<linuxpc::SmiCall> smis;
    std::vector<int> iopl;

private:
    uint32_t In(uint16_t port, unsigned bytes) {
        uint32_t value = pc_.Ports().In(port, bytes);
        ports.push_back(PortAccess{false, port, bytes, value});
        return value;
    }
    void Out(uint16_t port, unsigned bytes, uint32_t value) {
        ports.push_back(PortAccess{true, port, bytes, value});
        pc_.Ports().Out(port, bytes, value);
    }

    sim::SimPc& pc_;
    linuxpc::LinuxLowMemory* pages_ = nullptr;
};

class RecordingKernel : public linuxpc::Kernel {
public:
    void Sync() override { calls.push_back("sync"); }
    int Reboot() override {
        calls.push_back("reboot");
        return rebootError;
    }
    bool LoadModule(const std::string& name) override {
        calls.push_back("modprobe " + name);
        return false;
    }
    int PinToProcessor(unsigned cpu) override {
        calls.push_back("pin " + std::to_string(cpu));
        return pinError;
    }

    std::vector<std::string> calls;
    int rebootError = 0;
    int pinError = 0;
};

// Frames from `first` upwards, one per page in the order pages are first
// looked up.
class FrameSource {
public:
    explicit FrameSource(uint64_t first) : next_(first) {}
    linuxpc::FrameLookup Lookup() {
        return [this](uintptr_t address) -> std::optional<uint64_t> {
            uintptr_t page = address / 4096;
            auto found = frames_.find(page);
            if (found != frames_.end()) return found->second;
            return frames_[page] = next_++;
        };
    }

private:
    uint64_t next_;
    std::map<uintptr_t, uint64_t> frames_;
};

} // namespace fakeroot
