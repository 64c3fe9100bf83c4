#include "ReadOnlyPc.h"

#include <cstring>

#include <unistd.h>

#include "linux/checks/RunChecks.h"
#include "programs/CommandError.h"

namespace tolvexlinux {
namespace {

// Checked before the PC is opened, so a refusal touches nothing.
linuxpc::Instructions& Allowed(linuxpc::Instructions& instructions, const std::string& needsRoot) {
    if (geteuid() != 0) throw programs::CommandError(needsRoot);
    // Under lockdown iopl would be refused: say why instead.
    linuxpc::Check lockdown = linuxpc::CheckLockdown(linuxpc::Root());
    if (!lockdown.passed) throw programs::CommandError(lockdown.text);
    if (int error = instructions.Iopl(3)) throw programs::CommandError(std::string("iopl(3): ") + std::strerror(error));
    return instructions;
}

} // namespace

ReadOnlyPc::ReadOnlyPc(const std::string& needsRoot) : pc_(Allowed(instructions_, needsRoot), kernel_, Options()) {}

linuxpc::LinuxPcOptions ReadOnlyPc::Options() {
    linuxpc::LinuxPcOptions options;
    options.writable = false;
    return options;
}

} // namespace tolvexlinux
