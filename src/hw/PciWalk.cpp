/*
 * Drives the walk that PciWalk.h describes. Next moves to the next function of a multi-function
 * device and otherwise calls NextDevice, which scans device and bus numbers for the next function
 * 0 that answers.
 */
#include "hw/PciWalk.h"

#include "hw/HardwareAccess.h"
#include "hw/PackedFunction.h"

bool PciWalk::Next() {
    if (bus_ > lastBus_) return false;
    if (started_ && ++function_ < functions_) return true;
    return NextDevice();
}

bool PciWalk::NextDevice() {
    if (started_) {
        if (++device_ == 32) {
            device_ = 0;
            ++bus_;
        }
    }
    started_ = true;
    // bus_ is 16 bits wide, so with lastBus_ 255 the loop ends at 256 instead of wrapping to 0.
    for (; bus_ <= lastBus_; ++bus_, device_ = 0) {
        for (; device_ < 32; ++device_) {
            const uint8_t bus = static_cast<uint8_t>(bus_);
            if (hw_.PciRead32(bus, device_, 0, 0) == 0xFFFFFFFFu) continue;
            functions_ = MultiFunction(hw_.PciRead8(bus, device_, 0, HeaderType)) ? 8 : 1;
            function_ = 0;
            return true;
        }
    }
    return false;
}

uint16_t PciWalk::Packed() const { return PackFunction(Bus(), device_, function_); }
