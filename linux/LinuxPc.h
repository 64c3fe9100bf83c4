#pragma once
// This PC under Linux as the program's platform: the machine (ports,
// physical memory, the flat set-up model, MSRs, CPUID, the SMI port write),
// locked firmware-visible buffers, the DOS file layer on mounted folders,
// the BIOS services, the terminal screen, the system clock and, when
// chosen, efivarfs as the variable transport.
//
//   linuxpc::RealInstructions cpu;  linuxpc::RealKernel kernel;
//   linuxpc::LinuxPcOptions options;
//   options.dos.drives['C'] = "/mnt/usb";
//   options.dos.programPath = "C:\\TOLVEX.EXE";
//   linuxpc::LinuxPc pc(cpu, kernel, options);
//   linuxpc::Outcome outcome = linuxpc::Run(pc, ToolMain, {"/NR"});
//
// Every path is taken relative to options.root; tests point it at a folder
// of prepared files and pass recording instructions and kernel.
#include <memory>
#include <optional>

#include "host/Clocks.h"
#include "host/HostConsole.h"
#include "host/TextScreen.h"
#include "linux/Efivarfs.h"
#include "linux/Instructions.h"
#include "linux/Kernel.h"
#include "linux/LinuxBios.h"
#include "linux/LinuxDos.h"
#include "linux/LinuxLowMemory.h"
#include "linux/LinuxMachine.h"
#include "linux/MsrFile.h"
#include "linux/PhysicalAccess.h"
#include "linux/Root.h"
#include "platform/Platform.h"

// The Linux backend's namespace is not named after its folder: `linux` is a
// predefined macro in the GNU modes of C++.
namespace linuxpc {

enum class Transport { Smi, Efivarfs };

struct LinuxPcOptions {
    Root root;
    host::DosConfig dos;
    host::HostConsole console = host::HostConsole::Process();
    Transport variables = Transport::Smi;
    // False: physical memory and MSRs are opened for reading only.
    bool writable = true;
    // Where buffers find their physical pages; default: the root's /proc/self/pagemap.
    FrameLookup frames;
};

// efivarfs when it is mounted at /sys/firmware/efi/efivars, else the SMI.
Transport DefaultTransport(const Root& root);

class LinuxPc {
public:
    LinuxPc(linuxpc::Instructions& instructions, Kernel& kernel, LinuxPcOptions options);
    LinuxPc(const LinuxPc&) = delete;
    LinuxPc& operator=(const LinuxPc&) = delete;

    platform::Services Services();

    const Root& GetRoot() const { return options_.root; }
    bool Uefi() const { return uefi_; }
    linuxpc::Instructions& Instructions() { return instructions_; }
    Kernel& GetKernel() { return kernel_; }
    PhysicalAccess& Physical() { return physical_; }
    LinuxLowMemory& LowMemory() { return pages_; }
    MsrFile& Msrs() { return msrs_; }
    LinuxMachine& Machine() { return machine_; }
    LinuxBios& Bios() { return bios_; }
    LinuxDos& Dos() { return dos_; }
    host::TextScreen& Screen() { return screen_; }
    Efivarfs* Variables() { return efivarfs_.get(); }

private:
    LinuxPcOptions options_;
    bool uefi_;
    linuxpc::Instructions& instructions_;
    Kernel& kernel_;
    PhysicalAccess physical_;
    LinuxLowMemory pages_;
    MsrFile msrs_;
    LinuxMachine machine_;
    LinuxBios bios_;
    LinuxDos dos_;
    host::TextScreen screen_;
    host::HostClock clock_;
    std::unique_ptr<Efivarfs> efivarfs_;
};

} // namespace linuxpc
