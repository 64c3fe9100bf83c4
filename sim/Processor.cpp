#include "sim/Processor.h"

#include "host/HexText.h"
#include "host/RunEnd.h"

namespace sim {

Processor::Processor(const Board& board, PhysicalMemory& memory) : memory_(memory), msrs_(board.msrs) {
    for (const CpuidLeaf& leaf : board.cpuid) cpuid_[leaf.leaf] = platform::CpuidResult{leaf.eax, leaf.ebx, leaf.ecx, leaf.edx};
}

void Processor::WriteCr0(uint32_t value) {
    if ((value & 0x80000000u) != 0) host::RaiseFault("page fault: CR0.PG set without page tables");
    if ((value & kCr0Pe) != 0 && interrupts_) {
        host::RaiseFault("interrupt in protected mode without an interrupt table: CR0.PE set with interrupts enabled");
    }
    cr0_ = value;
}

void Processor::SetInterruptFlag(bool enabled) {
    if (enabled && ProtectedMode()) {
        host::RaiseFault("interrupt in protected mode without an interrupt table: STI with CR0.PE set");
    }
    interrupts_ = enabled;
}

void Processor::LoadFs(uint16_t selector) {
    if (!ProtectedMode()) {
        platform::LoadRealMode(fs_, selector);
        return;
    }
    const std::string load = "MOV FS," + host::Hex(selector, 4);
    uint32_t index = 0;
    uint8_t d[8] = {};
    platform::SegmentLoad outcome = platform::LocateDescriptor(selector, gdtLimit_, index);
    if (outcome == platform::SegmentLoad::Loaded) {
        for (unsigned i = 0; i < 8; ++i) d[i] = static_cast<uint8_t>(memory_.Read(gdtBase_ + index + i, 1));
        outcome = platform::LoadDescriptor(fs_, selector, d);
    }
    switch (outcome) {
    case platform::SegmentLoad::Loaded:
        return;
    case platform::SegmentLoad::NullSelector:  // loads, any access faults
        platform::LoadNullSelector(fs_, selector);
        return;
    case platform::SegmentLoad::LocalTable:
        host::RaiseFault("general-protection fault: " + load + " names the LDT, none is loaded");
    case platform::SegmentLoad::BeyondTable:
        host::RaiseFault("general-protection fault: " + load + " lies beyond the descriptor table limit " + host::Hex(gdtLimit_, 4));
    case platform::SegmentLoad::NotReadable:
        host::RaiseFault("general-protection fault: " + load + " with descriptor access byte " + host::Hex(d[5], 2) +
                         " (not a readable segment)");
    case platform::SegmentLoad::Privilege:
        host::RaiseFault("general-protection fault: " + load + " with descriptor access byte " + host::Hex(d[5], 2) +
                         " (privilege level below the selector's)");
    case platform::SegmentLoad::NotPresent:
        host::RaiseFault("segment-not-present fault: " + load);
    }
}

uint32_t Processor::FsLinear(uint32_t offset, unsigned bytes, bool write) const {
    if (!fs_.usable) host::RaiseFault("general-protection fault: access through FS holding the null selector");
    if (!fs_.Holds(offset, bytes)) {
        host::RaiseFault("general-protection fault: FS:" + host::Hex(offset, 8) + " (" + std::to_string(bytes * 8) +
                   "-bit access) lies outside the FS segment (limit " + host::Hex(fs_.limit, 8) +
                   (fs_.expandDown ? ", expand-down" : "") + "); FS was not given a flat limit");
    }
    if (write && !fs_.writable) host::RaiseFault("general-protection fault: write to FS:" + host::Hex(offset, 8) + ", a read-only segment");
    return fs_.base + offset;
}

uint64_t Processor::ReadMsr(uint32_t index) const {
    auto it = msrs_.find(index);
    if (it == msrs_.end()) host::RaiseFault("general-protection fault: RDMSR of unimplemented register " + host::Hex(index, 8));
    return it->second;
}

void Processor::WriteMsr(uint32_t index, uint64_t value) {
    auto it = msrs_.find(index);
    if (it == msrs_.end()) host::RaiseFault("general-protection fault: WRMSR of unimplemented register " + host::Hex(index, 8));
    it->second = value;
}

uint64_t Processor::MsrOrZero(uint32_t index) const {
    auto it = msrs_.find(index);
    return it == msrs_.end() ? 0 : it->second;
}

platform::CpuidResult Processor::Cpuid(uint32_t leaf) const {
    auto it = cpuid_.find(leaf);
    return it == cpuid_.end() ? platform::CpuidResult{} : it->second;
}

} // namespace sim
