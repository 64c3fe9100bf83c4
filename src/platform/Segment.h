#pragma once
// A data-segment register (DS, ES, FS, GS) as the processor keeps it: the
// selector and the descriptor part it caches on a load, the protected-mode
// load checks that decide whether a descriptor may go there, and the limit
// check of an access through it. Shared by every backend that models the
// flat set-up in software.
#include <cstdint>

namespace platform {

struct SegmentRegister {
    uint16_t selector = 0;
    uint32_t base = 0;
    uint32_t limit = 0xFFFF; // in bytes, granularity applied; the real-mode limit at power-on
    bool writable = true;
    bool expandDown = false;
    bool big = false;   // B bit: an expand-down segment ends at FFFFFFFFh, else at FFFFh
    bool usable = true; // false after a protected-mode load of the null selector

    // True when `bytes` bytes (at least one) from `offset` on lie inside the
    // segment: up to the limit, or above it up to FFFFh/FFFFFFFFh when the
    // segment expands down. Usability is not part of this check.
    bool Holds(uint32_t offset, uint32_t bytes) const;
};

// The outcome of a protected-mode load of a data-segment register, in the
// order the processor checks.
enum class SegmentLoad {
    Loaded,
    NullSelector, // loads, but any access through the register faults
    LocalTable,   // TI set: there is no local descriptor table
    BeyondTable,  // the 8 descriptor bytes do not lie inside the table limit
    NotReadable,  // a system descriptor or an execute-only code segment
    Privilege,    // data or non-conforming code with RPL above DPL (CPL is 0)
    NotPresent,
    Unreadable, // the descriptor bytes could not be read where the table lies
};

// Where the descriptor of `selector` starts in the table, or the load's
// outcome when there is no descriptor to read (null, local table, beyond).
SegmentLoad LocateDescriptor(uint16_t selector, uint16_t tableLimit, uint32_t& offset);

// Decodes the 8 descriptor bytes of `selector` and, when the descriptor may
// be loaded, fills `reg` with it; on any other outcome `reg` is untouched.
SegmentLoad LoadDescriptor(SegmentRegister& reg, uint16_t selector, const uint8_t descriptor[8]);

// A protected-mode load of the null selector: the register holds it and is
// unusable; the cached base and limit are cleared.
void LoadNullSelector(SegmentRegister& reg, uint16_t selector);

// A real-mode load: base = selector x 16, the cached limit and kind stay.
void LoadRealMode(SegmentRegister& reg, uint16_t selector);

} // namespace platform
