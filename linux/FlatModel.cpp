#include "linux/FlatModel.h"

#include <string>

#include "host/HexText.h"
#include "host/RunEnd.h"

namespace linuxpc {

namespace {
constexpr uint32_t kProtectionEnable = 1;
constexpr uint32_t kPaging = 0x80000000u;
} // namespace

void FlatModel::LoadGdt(const uint8_t image[6]) {
    gdtLimit_ = static_cast<uint16_t>(image[0] | (image[1] << 8));
    gdtBase_ = image[2] | (image[3] << 8) | (image[4] << 16) | (static_cast<uint32_t>(image[5]) << 24);
}

void FlatModel::WriteCr0(uint32_t value) {
    if ((value & kPaging) != 0) host::RaiseFault("general-protection fault: paging switched on in CR0");
    cr0_ = value;
}

void FlatModel::LoadFs(uint16_t selector) {
    if ((cr0_ & kProtectionEnable) == 0) {
        platform::LoadRealMode(fs_, selector);
        return;
    }
    uint32_t offset = 0;
    uint8_t d[8] = {};
    platform::SegmentLoad outcome = platform::LocateDescriptor(selector, gdtLimit_, offset);
    if (outcome == platform::SegmentLoad::Loaded) {
        if (!read_(gdtBase_ + offset, d, 8)) {
            host::RaiseFault("the descriptor table at " + host::Hex(gdtBase_, 8) + " cannot be read");
        }
        outcome = platform::LoadDescriptor(fs_, selector, d);
    }
    switch (outcome) {
    case platform::SegmentLoad::Loaded:
        return;
    case platform::SegmentLoad::NullSelector:
        platform::LoadNullSelector(fs_, selector);
        return;
    case platform::SegmentLoad::LocalTable:
    case platform::SegmentLoad::BeyondTable:
        host::RaiseFault("general-protection fault: FS selector " + host::Hex(selector, 4) + " lies beyond the descriptor table");
    case platform::SegmentLoad::NotReadable:
        host::RaiseFault("general-protection fault: FS selector " + host::Hex(selector, 4) + " is not a readable segment");
    case platform::SegmentLoad::Privilege:
        host::RaiseFault("general-protection fault: FS selector " + host::Hex(selector, 4) +
                         " asks a privilege level its descriptor does not grant");
    case platform::SegmentLoad::NotPresent:
        host::RaiseFault("segment-not-present fault: FS selector " + host::Hex(selector, 4));
    }
}

uint32_t FlatModel::FsLinear(uint32_t offset, unsigned bytes, bool write) const {
    if (!fs_.usable) host::RaiseFault("general-protection fault: access through a null FS selector");
    if (!fs_.Holds(offset, bytes)) {
        host::RaiseFault("general-protection fault: FS:" + host::Hex(offset, 8) + " lies beyond the FS limit " + host::Hex(fs_.limit, 8) +
                         (fs_.expandDown ? " (expand-down)" : ""));
    }
    if (write && !fs_.writable) host::RaiseFault("general-protection fault: write through a read-only FS");
    return fs_.base + offset;
}

} // namespace linuxpc
