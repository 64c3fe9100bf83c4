#include "sim/Processor.h"

#include <cstdio>

#include "host/RunEnd.h"

namespace sim {

namespace {

std::string Hex(uint64_t value, int digits) {
    char text[24];
    std::snprintf(text, sizeof text, "%0*llXh", digits, static_cast<unsigned long long>(value));
    return text;
}

} // namespace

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
        fs_.selector = selector;
        fs_.base = static_cast<uint32_t>(selector) << 4;
        fsUsable_ = true;
        return;
    }
    if ((selector & 0xFFFCu) == 0) {  // null selector: loads, any access faults
        fs_ = SegmentState{selector, 0, 0};
        fsUsable_ = false;
        return;
    }
    if ((selector & 4u) != 0) host::RaiseFault("general-protection fault: MOV FS," + Hex(selector, 4) + " names the LDT, none is loaded");
    uint32_t index = selector & 0xFFF8u;
    if (index + 7u > gdtLimit_) {
        host::RaiseFault("general-protection fault: MOV FS," + Hex(selector, 4) + " lies beyond the descriptor table limit " +
                   Hex(gdtLimit_, 4));
    }
    uint32_t at = gdtBase_ + index;
    uint8_t d[8];
    for (unsigned i = 0; i < 8; ++i) d[i] = static_cast<uint8_t>(memory_.Read(at + i, 1));
    uint8_t access = d[5];
    bool codeOrData = (access & 0x10u) != 0;
    bool code = (access & 0x08u) != 0;
    bool readable = (access & 0x02u) != 0;
    if (!codeOrData || (code && !readable)) {
        host::RaiseFault("general-protection fault: MOV FS," + Hex(selector, 4) + " with descriptor access byte " + Hex(access, 2) +
                   " (not a readable segment)");
    }
    if ((access & 0x80u) == 0) host::RaiseFault("segment-not-present fault: MOV FS," + Hex(selector, 4));
    uint32_t limit = d[0] | (d[1] << 8) | ((d[6] & 0x0Fu) << 16);
    if ((d[6] & 0x80u) != 0) limit = (limit << 12) | 0xFFFu;
    fs_.selector = selector;
    fs_.base = d[2] | (d[3] << 8) | (d[4] << 16) | (static_cast<uint32_t>(d[7]) << 24);
    fs_.limit = limit;
    fs_.writable = !code && (access & 0x02u) != 0;
    fs_.expandDown = !code && (access & 0x04u) != 0;
    fs_.big = (d[6] & 0x40u) != 0;
    fsUsable_ = true;
}

uint32_t Processor::FsLinear(uint32_t offset, unsigned bytes, bool write) const {
    if (!fsUsable_) host::RaiseFault("general-protection fault: access through FS holding the null selector");
    uint64_t last = static_cast<uint64_t>(offset) + bytes - 1;
    bool inside = fs_.expandDown ? offset > fs_.limit && last <= (fs_.big ? 0xFFFFFFFFull : 0xFFFFull)
                                 : last <= fs_.limit;
    if (!inside) {
        host::RaiseFault("general-protection fault: FS:" + Hex(offset, 8) + " (" + std::to_string(bytes * 8) +
                   "-bit access) lies outside the FS segment (limit " + Hex(fs_.limit, 8) +
                   (fs_.expandDown ? ", expand-down" : "") + "); FS was not given a flat limit");
    }
    if (write && !fs_.writable) host::RaiseFault("general-protection fault: write to FS:" + Hex(offset, 8) + ", a read-only segment");
    return fs_.base + offset;
}

uint64_t Processor::ReadMsr(uint32_t index) const {
    auto it = msrs_.find(index);
    if (it == msrs_.end()) host::RaiseFault("general-protection fault: RDMSR of unimplemented register " + Hex(index, 8));
    return it->second;
}

void Processor::WriteMsr(uint32_t index, uint64_t value) {
    auto it = msrs_.find(index);
    if (it == msrs_.end()) host::RaiseFault("general-protection fault: WRMSR of unimplemented register " + Hex(index, 8));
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
