#pragma once
// The simulated PC: built from a Board, it owns every device and provides
// the platform services (platform::Services) the program runs on.
//
//   sim::Board board;                      // the demo board, or one from a file
//   sim::SimPcOptions options;
//   options.dos.drives['C'] = "/tmp/c";    // drive C: is that host folder
//   options.dos.programPath = "C:\\TOOLS\\TOLVEX.EXE";
//   sim::SimPc pc(board, std::move(options));
//   pc.Memory().WriteBytes(0xF8000, rom, size);     // loaders: checked access
//   pc.AttachSmiHandler(0xB2, handler);             // firmware: software SMI
//   sim::Outcome outcome = sim::Run(pc, ToolMain, {"/NR"});   // see Run.h
//
// Memory map: RAM from 0 to board.ramBytes except A0000h-DFFFFh; the ROM at
// E0000h-FFFFFh (FFh until a loader writes it; read-only to the program);
// the PCI configuration window at board.ecamBase (256 MiB, or up to 4 GiB)
// unless that is FFFFFFFFh; everything else reads FFh.
// Ports: 61h refresh toggle, 70h-71h CMOS (and 72h-73h or 74h-75h), 92h A20
// and fast reset, 3DAh colour adapter status (when the board has one),
// CF8h/CFCh-CFFh PCI. Other ports read all ones.
// Each port access lets one microsecond of machine time pass (Timebase.h);
// tests step Time() to reach a moment of the clock's update cycle.
// At power-on A20 is closed, FS has base 0 and limit FFFFh, interrupts are
// enabled and CR0.PE is clear.
//
// The flat set-up reads the descriptors from simulated memory: the program
// must keep its descriptor table in memory the machine can see (a LowMemory
// buffer) and give that buffer's physical address to LoadGdt.
#include <cstdint>
#include <memory>

#include "host/Clocks.h"
#include "host/HostConsole.h"
#include "host/TextScreen.h"
#include "host/dos/DosServices.h"
#include "platform/Platform.h"
#include "sim/AccessTrace.h"
#include "sim/Board.h"
#include "sim/PhysicalMemory.h"
#include "sim/PortBus.h"
#include "sim/Processor.h"
#include "sim/SimBios.h"
#include "sim/SimLowMemory.h"
#include "sim/SimMachine.h"
#include "sim/Timebase.h"
#include "sim/devices/A20Port.h"
#include "sim/devices/Cmos.h"
#include "sim/devices/ColourAdapterStatus.h"
#include "sim/devices/PciBus.h"
#include "sim/devices/PciConfigPorts.h"
#include "sim/devices/PciEcamWindow.h"
#include "sim/devices/RefreshPort.h"

namespace sim {

struct SimPcOptions {
    host::DosConfig dos;
    host::HostConsole console = host::HostConsole::Process();
    bool trace = false; // record the access trace from power-on
};

class SimPc {
public:
    explicit SimPc(const Board& board, SimPcOptions options = SimPcOptions());
    SimPc(const SimPc&) = delete;
    SimPc& operator=(const SimPc&) = delete;

    // The services to install for the program (platform::Install).
    platform::Services Services();

    // A software SMI on `port` runs `handler` (see SimMachine.h).
    void AttachSmiHandler(uint16_t port, SmiHandler handler) { machine_.AttachSmiHandler(port, std::move(handler)); }
    // Replaces the host clock, e.g. with a FixedClock for tests.
    void UseClock(std::unique_ptr<platform::Clock> clock) { clock_ = std::move(clock); }

    const Board& GetBoard() const { return board_; }
    Timebase& Time() { return time_; }
    PhysicalMemory& Memory() { return memory_; }
    Processor& Cpu() { return processor_; }
    PortBus& Ports() { return ports_; }
    PciBus& Pci() { return pci_; }
    Cmos& CmosRtc() { return cmos_; }
    AccessTrace& Trace() { return trace_; }
    SimMachine& Machine() { return machine_; }
    SimLowMemory& LowMemory() { return lowMemory_; }
    host::DosServices& Dos() { return dos_; }
    SimBios& Bios() { return bios_; }
    host::TextScreen& Screen() { return screen_; }
    platform::Clock& Clock() { return *clock_; }

private:
    Board board_;
    Timebase time_;
    AccessTrace trace_;
    PhysicalMemory memory_;
    Processor processor_;
    PortBus ports_;
    PciBus pci_;
    PciConfigPorts pciPorts_;
    PciEcamWindow ecam_;
    Cmos cmos_;
    A20Port a20_;
    RefreshPort refresh_;
    ColourAdapterStatus colourStatus_;
    SimMachine machine_;
    SimLowMemory lowMemory_;
    SimBios bios_;
    host::DosServices dos_;
    host::TextScreen screen_;
    std::unique_ptr<platform::Clock> clock_;
};

} // namespace sim
