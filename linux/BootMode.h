#pragma once
// How this machine was booted, and where its firmware variables are.
#include <string>

#include "linux/Root.h"

namespace linuxpc {

constexpr const char* kEfivarsFolder = "/sys/firmware/efi/efivars";

// UEFI when /sys/firmware/efi exists; else a legacy BIOS, whose data area
// lies at 400h.
bool BootedByUefi(const Root& root);

// Whether efivarfs is mounted at /sys/firmware/efi/efivars (/proc/mounts).
bool EfivarfsMounted(const Root& root);

} // namespace linuxpc
