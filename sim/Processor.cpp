/*
 * Puts the simulated processor on top of platform::FlatModel. Each FlatModel outcome other than
 * success becomes a host::RaiseFault, with a message naming the instruction and, where known, the
 * selector, limit or access byte. Descriptors are read through TableInMemory, so a segment load
 * sees the table as processor reads see memory. MSRs and CPUID leaves are taken from the board at
 * construction.
 */
#include "sim/Processor.h"

#include "host/HexText.h"
#include "host/RunEnd.h"

namespace sim {

namespace {

// The descriptor table in simulated memory (unmapped bytes read as FFh).
class TableInMemory : public platform::LinearReader {
public:
    explicit TableInMemory(PhysicalMemory& memory) : memory_(memory) {}
    // Each byte goes through PhysicalMemory::Read, so A20 and mapped windows apply and unanswered
    // bytes read FFh. The reader therefore always reports success.
    bool ReadLinear(uint32_t address, uint8_t* out, uint32_t count) override {
        for (uint32_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(memory_.Read(address + i, 1));
        return true;
    }

private:
    PhysicalMemory& memory_;
};

} // namespace

// The MSR map is copied, so WriteMsr changes this processor and not the board. A CPUID leaf listed
// twice keeps its later values.
Processor::Processor(const Board& board, PhysicalMemory& memory) : memory_(memory), msrs_(board.msrs) {
    for (const CpuidLeaf& leaf : board.cpuid)
        cpuid_[leaf.leaf] = platform::CpuidResult{leaf.eax, leaf.ebx, leaf.ecx, leaf.edx};
}

void Processor::WriteCr0(uint32_t value) {
    // FlatModel decides what happens to the new CR0 value; its two refusing outcomes each end in a
    // fault that names the cause.
    switch (flat_.WriteCr0(value)) {
    case platform::FlatStep::Done: return;
    case platform::FlatStep::Paging: host::RaiseFault("page fault: CR0.PG set without page tables");
    case platform::FlatStep::InterruptsInProtectedMode:
        host::RaiseFault("interrupt in protected mode without an interrupt table: CR0.PE set with interrupts enabled");
    }
}

void Processor::SetInterruptFlag(bool enabled) {
    if (flat_.SetInterruptFlag(enabled) != platform::FlatStep::Done) {
        host::RaiseFault("interrupt in protected mode without an interrupt table: STI with CR0.PE set");
    }
}

void Processor::LoadFs(uint16_t selector) {
    TableInMemory table(memory_);
    // LoadFs fills in the descriptor's access byte, which the NotReadable and Privilege messages
    // report.
    uint8_t access = 0;
    const platform::SegmentLoad outcome = flat_.LoadFs(selector, table, access);
    const std::string load = "MOV FS," + host::Hex(selector, 4);
    switch (outcome) {
    case platform::SegmentLoad::Loaded:
    case platform::SegmentLoad::NullSelector: // loads, any access faults
        return;
    case platform::SegmentLoad::LocalTable:
        host::RaiseFault("general-protection fault: " + load + " names the LDT, none is loaded");
    case platform::SegmentLoad::BeyondTable:
        host::RaiseFault("general-protection fault: " + load + " lies beyond the descriptor table limit " +
                         host::Hex(flat_.GdtLimit(), 4));
    case platform::SegmentLoad::NotReadable:
        host::RaiseFault("general-protection fault: " + load + " with descriptor access byte " + host::Hex(access, 2) +
                         " (not a readable segment)");
    case platform::SegmentLoad::Privilege:
        host::RaiseFault("general-protection fault: " + load + " with descriptor access byte " + host::Hex(access, 2) +
                         " (privilege level below the selector's)");
    case platform::SegmentLoad::NotPresent: host::RaiseFault("segment-not-present fault: " + load);
    case platform::SegmentLoad::Unreadable: // simulated memory always answers
        host::RaiseFault("general-protection fault: " + load + ": the descriptor table cannot be read");
    }
}

uint32_t Processor::FsLinear(uint32_t offset, unsigned bytes, bool write) const {
    uint32_t linear = 0;
    // Only the Inside outcome yields a linear address. The Outside message reports the segment
    // limit and whether FS is expand-down.
    switch (flat_.Access(offset, bytes, write, linear)) {
    case platform::FsAccess::Inside: break;
    case platform::FsAccess::NullSelector:
        host::RaiseFault("general-protection fault: access through FS holding the null selector");
    case platform::FsAccess::Outside: {
        const platform::SegmentRegister& fs = flat_.Fs();
        host::RaiseFault("general-protection fault: FS:" + host::Hex(offset, 8) + " (" + std::to_string(bytes * 8) +
                         "-bit access) lies outside the FS segment (limit " + host::Hex(fs.limit, 8) +
                         (fs.expandDown ? ", expand-down" : "") + "); FS was not given a flat limit");
    }
    case platform::FsAccess::ReadOnly:
        host::RaiseFault("general-protection fault: write to FS:" + host::Hex(offset, 8) + ", a read-only segment");
    }
    return linear;
}
uint64_t Processor::ReadMsr(uint32_t index) const {
    auto it = msrs_.find(index);
    // Only registers that the board lists exist; any other index faults, on read as on write.
    if (it == msrs_.end())
        host::RaiseFault("general-protection fault: RDMSR of unimplemented register " + host::Hex(index, 8));
    return it->second;
}

void Processor::WriteMsr(uint32_t index, uint64_t value) {
    auto it = msrs_.find(index);
    if (it == msrs_.end())
        host::RaiseFault("general-protection fault: WRMSR of unimplemented register " + host::Hex(index, 8));
    it->second = value;
}

// The same lookup as ReadMsr, but it never faults.
uint64_t Processor::MsrOrZero(uint32_t index) const {
    auto it = msrs_.find(index);
    return it == msrs_.end() ? 0 : it->second;
}

platform::CpuidResult Processor::Cpuid(uint32_t leaf) const {
    auto it = cpuid_.find(leaf);
    // A leaf the board does not list gives a value-initialized CpuidResult.
    return it == cpuid_.end() ? platform::CpuidResult{} : it->second;
}

} // namespace sim
