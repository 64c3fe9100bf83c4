/*
 * Builds the simulated PC from a board. The members' declaration order fixes the construction
 * order, so the memory and the processor exist before the devices that take them. The body then
 * claims the devices' ports on the port bus and maps the PCI configuration window into memory.
 */
#include "sim/SimPc.h"

namespace sim {

SimPc::SimPc(const Board& board, SimPcOptions options)
    : board_(board), memory_(board.ramBytes), processor_(board_, memory_), pci_(board_), pciPorts_(pci_, processor_),
      ecam_(pci_), cmos_(board_.cmos, time_), a20_(memory_), refresh_(time_), colourStatus_(time_),
      machine_(ports_, memory_, processor_, time_, trace_), lowMemory_(memory_), bios_(memory_),
      dos_(options.dos, options.console), screen_(options.console), clock_(std::make_unique<host::HostClock>()) {
    trace_.enabled = options.trace;
    ports_.Claim(RefreshPort::kPort, 1, &refresh_);
    ports_.Claim(A20Port::kPort, 1, &a20_);
    cmos_.ClaimPorts(ports_);
    if (board_.colourAdapter) ports_.Claim(ColourAdapterStatus::kPort, 1, &colourStatus_);
    ports_.Claim(PciConfigPorts::kAddressPort, 8, &pciPorts_);
    if (board_.ecamBase != 0xFFFFFFFFu) {
        // The window is cut to what fits below 4 GiB: a base of F8000000h leaves 8000000h bytes.
        uint64_t room = 0x100000000ull - board_.ecamBase;
        uint32_t size = static_cast<uint32_t>(room < PciEcamWindow::kBytes ? room : PciEcamWindow::kBytes);
        memory_.Map(board_.ecamBase, size, &ecam_);
    }
}

platform::Services SimPc::Services() { return platform::Compose(machine_, lowMemory_, dos_, bios_, screen_, *clock_); }

} // namespace sim
