/*
 * Ties the global TheHardware to one object's lifetime, saving the previous pointer and putting it
 * back at destruction or when creation throws.
 */
#include "linux/ToolHardware.h"

#include "base/Create.h"
#include "hw/HardwareAccess.h"

namespace linuxpc {

ToolHardware::ToolHardware() : before_(TheHardware) {
    // Cleared first, so during creation TheHardware is null rather than the previous object; any
    // exception restores the old pointer and is rethrown.
    TheHardware = nullptr;
    try {
        TheHardware = Create<HardwareAccess>();
    } catch (...) {
        TheHardware = before_;
        throw;
    }
}

ToolHardware::~ToolHardware() {
    Destroy(TheHardware);
    TheHardware = before_;
}

ToolHardware::operator bool() const { return TheHardware != nullptr; }

HardwareAccess& ToolHardware::operator*() const { return *TheHardware; }

} // namespace linuxpc
