/*
 * Builds every service of the backend from the options. Members are constructed in declaration
 * order, so options_, uefi_, physical_, pages_ and msrs_ are ready before the machine and BIOS
 * take them. Services bundles them all, with efivarfs only when it was chosen.
 */
#include "linux/LinuxPc.h"

#include "linux/BootMode.h"

namespace linuxpc {

namespace {
// The path is resolved once under the root, and each lookup opens it anew.
FrameLookup PagemapOf(const Root& root) {
    std::string path = root.Path("/proc/self/pagemap");
    return [path](uintptr_t address) { return ReadPageFrame(path, address); };
}
} // namespace

Transport DefaultTransport(const Root& root) { return EfivarfsMounted(root) ? Transport::Efivarfs : Transport::Smi; }

LinuxPc::LinuxPc(linuxpc::Instructions& instructions, Kernel& kernel, LinuxPcOptions options)
    : options_(std::move(options)), uefi_(BootedByUefi(options_.root)), instructions_(instructions), kernel_(kernel),
      physical_(options_.root, options_.writable), pages_(options_.frames ? options_.frames : PagemapOf(options_.root)),
      msrs_(options_.root, kernel, options_.writable), machine_(instructions, physical_, pages_, msrs_),
      bios_(physical_, kernel, uefi_), dos_(options_.dos, options_.console), screen_(options_.console) {
    // Under the SMI transport efivarfs_ stays null, and Services then passes null for the
    // variables.
    if (options_.variables == Transport::Efivarfs) {
        efivarfs_ = std::make_unique<Efivarfs>(options_.root.Path(kEfivarsFolder));
    }
}

platform::Services LinuxPc::Services() {
    return platform::Compose(machine_, pages_, dos_, bios_, screen_, clock_, efivarfs_.get());
}

} // namespace linuxpc
