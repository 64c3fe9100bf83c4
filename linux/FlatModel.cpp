/*
 * Wraps platform::FlatModel and turns each result other than success into a processor-like fault
 * through host::RaiseFault. The message names the selector, offset, limit or table address
 * involved. The model reads descriptors through this object's ReadLinear, which forwards to the
 * TableReader given at construction.
 */
#include "linux/FlatModel.h"

#include <string>

#include "host/HexText.h"
#include "host/RunEnd.h"

namespace linuxpc {

namespace {
const char kNoInterruptTable[] = "interrupt in protected mode without an interrupt table: ";
} // namespace

void FlatModel::SetInterruptFlag(bool enabled) {
    // Any result other than Done is the refusal of STI while protected mode is on.
    if (model_.SetInterruptFlag(enabled) != platform::FlatStep::Done) {
        host::RaiseFault(std::string(kNoInterruptTable) + "STI with CR0.PE set");
    }
}

void FlatModel::WriteCr0(uint32_t value) {
    switch (model_.WriteCr0(value)) {
    case platform::FlatStep::Done: return;
    case platform::FlatStep::Paging: host::RaiseFault("general-protection fault: paging switched on in CR0");
    case platform::FlatStep::InterruptsInProtectedMode:
        host::RaiseFault(std::string(kNoInterruptTable) + "CR0.PE set with interrupts enabled");
    }
}

void FlatModel::LoadFs(uint16_t selector) {
    uint8_t access = 0;
    // *this is passed as the LinearReader, so descriptor bytes come through read_.
    switch (model_.LoadFs(selector, *this, access)) {
    case platform::SegmentLoad::Loaded:
    // A null selector is accepted; a later access through it faults in FsLinear as NullSelector.
    case platform::SegmentLoad::NullSelector: return;
    // A selector into the local table gets the same message as one beyond the loaded table.
    case platform::SegmentLoad::LocalTable:
    case platform::SegmentLoad::BeyondTable:
        host::RaiseFault("general-protection fault: FS selector " + host::Hex(selector, 4) +
                         " lies beyond the descriptor table");
    case platform::SegmentLoad::NotReadable:
        host::RaiseFault("general-protection fault: FS selector " + host::Hex(selector, 4) +
                         " is not a readable segment");
    case platform::SegmentLoad::Privilege:
        host::RaiseFault("general-protection fault: FS selector " + host::Hex(selector, 4) +
                         " asks a privilege level its descriptor does not grant");
    case platform::SegmentLoad::NotPresent:
        host::RaiseFault("segment-not-present fault: FS selector " + host::Hex(selector, 4));
    case platform::SegmentLoad::Unreadable:
        // The table base is shown as 8 hex digits when its bytes cannot be read.
        host::RaiseFault("the descriptor table at " + host::Hex(model_.GdtBase(), 8) + " cannot be read");
    }
}

uint32_t FlatModel::FsLinear(uint32_t offset, unsigned bytes, bool write) const {
    uint32_t linear = 0;
    switch (model_.Access(offset, bytes, write, linear)) {
    case platform::FsAccess::Inside: break;
    case platform::FsAccess::NullSelector:
        host::RaiseFault("general-protection fault: access through a null FS selector");
    case platform::FsAccess::Outside:
        // The message gives the offset and the limit, and marks expand-down segments, where valid
        // offsets lie above the limit.
        host::RaiseFault("general-protection fault: FS:" + host::Hex(offset, 8) + " lies beyond the FS limit " +
                         host::Hex(model_.Fs().limit, 8) + (model_.Fs().expandDown ? " (expand-down)" : ""));
    case platform::FsAccess::ReadOnly: host::RaiseFault("general-protection fault: write through a read-only FS");
    }
    return linear;
}

} // namespace linuxpc
