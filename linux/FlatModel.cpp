#include "linux/FlatModel.h"

#include <cstdio>
#include <string>

#include "host/RunEnd.h"

namespace linuxpc {

namespace {
constexpr uint32_t kProtectionEnable = 1;
constexpr uint32_t kPaging = 0x80000000u;

std::string Hex(uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*Xh", digits, value);
    return text;
}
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
        fs_ = selector;
        base_ = uint32_t{selector} << 4;
        usable_ = true;
        return;
    }
    if ((selector & 0xFFFC) == 0) {
        fs_ = selector;
        usable_ = false;
        return;
    }
    const uint32_t offset = selector & 0xFFF8u;
    if ((selector & 4) != 0 || offset + 7 > gdtLimit_) {
        host::RaiseFault("general-protection fault: FS selector " + Hex(selector, 4) + " lies beyond the descriptor table");
    }
    uint8_t d[8] = {};
    if (!read_(gdtBase_ + offset, d, 8)) {
        host::RaiseFault("the descriptor table at " + Hex(gdtBase_, 8) + " cannot be read");
    }
    const uint8_t access = d[5];
    const bool present = (access & 0x80) != 0;
    const bool codeOrData = (access & 0x10) != 0;
    const bool code = (access & 0x08) != 0;
    if (!codeOrData || code) {
        host::RaiseFault("general-protection fault: FS selector " + Hex(selector, 4) + " is not a data segment");
    }
    if (!present) host::RaiseFault("segment-not-present fault: FS selector " + Hex(selector, 4));
    uint32_t limit = d[0] | (d[1] << 8) | ((d[6] & 0x0Fu) << 16);
    if ((d[6] & 0x80) != 0) limit = (limit << 12) | 0xFFF;
    fs_ = selector;
    base_ = d[2] | (d[3] << 8) | (d[4] << 16) | (static_cast<uint32_t>(d[7]) << 24);
    limit_ = limit;
    writable_ = (access & 0x02) != 0;
    usable_ = true;
}

uint32_t FlatModel::FsLinear(uint32_t offset, unsigned bytes, bool write) const {
    if (!usable_) host::RaiseFault("general-protection fault: access through a null FS selector");
    const uint64_t last = uint64_t{offset} + bytes - 1;
    if (last > limit_) {
        host::RaiseFault("general-protection fault: FS:" + Hex(offset, 8) + " lies beyond the FS limit " + Hex(limit_, 8));
    }
    if (write && !writable_) host::RaiseFault("general-protection fault: write through a read-only FS");
    return base_ + offset;
}

} // namespace linuxpc
