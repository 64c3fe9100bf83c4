#pragma once
// The kernel's lockdown mode, from /sys/kernel/security/lockdown
// ("none [integrity] confidentiality": the bracketed one is in force).
// Integrity and confidentiality forbid iopl and writes to /dev/mem.
#include <optional>
#include <string>

#include "linux/Root.h"

namespace linuxpc {

constexpr const char* kLockdownFile = "/sys/kernel/security/lockdown";

// "none", "integrity", "confidentiality"; none when the file is missing or
// names no mode (no lockdown module, or securityfs not mounted).
std::optional<std::string> LockdownMode(const Root& root);

} // namespace linuxpc
