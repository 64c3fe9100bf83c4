/*
 * Loads a board's firmware into a simulated PC and attaches its SMI variable handler. The
 * constructor writes the built ACPI tables, the board's raw memory images and the built
 * information blocks through Load, which turns any write that misses RAM or ROM into a SetupError.
 * When the board has an SMI handler, a callback on the chosen port wraps the PC's memory in
 * PcMemory and passes each command write to handler_, whose records Sets() returns.
 */
#include "common/BoardFirmware.h"

#include "common/ToolRun.h"
#include "sim/firmware/AcpiTableBuilder.h"
#include "sim/firmware/FirmwareMemory.h"
#include "sim/firmware/InfoBlock.h"

namespace toolrun {

namespace {

constexpr uint32_t AcpiAreaSize = 0x10000;   // the top of RAM holds the tables by default
constexpr uint16_t DefaultSmiCommandPort = 0xB2;

// The handler's checked view of the PC's physical memory.
class PcMemory : public sim::FirmwareMemory {
public:
    explicit PcMemory(sim::PhysicalMemory& memory) : memory_(memory) {}
    bool Read(uint32_t address, uint8_t* bytes, uint32_t count) override {
        return memory_.ReadBytes(address, bytes, count);
    }
    bool Write(uint32_t address, const uint8_t* bytes, uint32_t count) override {
        return memory_.WriteBytes(address, bytes, count);
    }

private:
    sim::PhysicalMemory& memory_;
};

// Writes one piece; the address in the message is decimal, as std::to_string gives it.
void Load(sim::Pc& pc, uint32_t address, const uint8_t* bytes, size_t count, const char* what) {
    if (!pc.Memory().WriteBytes(address, bytes, count)) {
        throw SetupError(std::string("the board's ") + what + " at " + std::to_string(address) +
                         " does not lie in RAM or ROM");
    }
}

} // namespace

// handler_ is built in every case; the early return below only skips attaching it to a port.
BoardFirmware::BoardFirmware(sim::Pc& pc, sim::NvramStore& store) : handler_(store, pc.GetBoard().firmware.smi) {
    const sim::Board& board = pc.GetBoard();
    const sim::FirmwareConfig& firmware = board.firmware;
    if (firmware.acpi) {
        // The size check applies only to the default place, ramBytes minus AcpiAreaSize, which
        // would wrap below zero on a smaller machine; an explicit tablesAddress is checked only by
        // Load.
        if (board.ramBytes < AcpiAreaSize && !firmware.acpi->tablesAddress) {
            throw SetupError("the board has too little RAM for its ACPI tables");
        }
        // For example, 0x1000000 bytes of RAM put the tables at 0xFF0000.
        uint32_t tables = firmware.acpi->tablesAddress.value_or(board.ramBytes - AcpiAreaSize);
        for (const sim::MemoryImage& image : sim::BuildAcpiTables(*firmware.acpi, tables).images) {
            Load(pc, image.address, image.bytes.data(), image.bytes.size(), "ACPI tables");
        }
    }
    for (const sim::MemoryImage& image : firmware.memory) {
        Load(pc, image.address, image.bytes.data(), image.bytes.size(), "memory image");
    }
    for (const sim::InfoBlockConfig& config : firmware.blocks) {
        auto block = sim::BuildInfoBlock(config);
        Load(pc, config.address, block.data(), block.size(), "information block");
    }
    if (!firmware.smi.handler) return;
    // Port choice: an explicit SMI port, else the ACPI tables' SMI command port, else
    // DefaultSmiCommandPort.
    uint16_t port = firmware.smi.port.value_or(firmware.acpi ? firmware.acpi->smiCommandPort : DefaultSmiCommandPort);
    // The callback reaches handler_ through this, so this object must stay alive while the PC can
    // raise the SMI. The command is the low byte of EAX, so 0x1234 gives 0x34.
    pc.AttachSmiHandler(port, [this](const platform::SmiRegisters& registers, sim::PhysicalMemory& memory) {
        PcMemory view(memory);
        handler_.OnCommandWrite(static_cast<uint8_t>(registers.eax), registers, view);
    });
}

} // namespace toolrun
