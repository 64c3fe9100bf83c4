/*
 * Copies a board's firmware into the simulated PC's memory, attaches its SMI handler, and sets up
 * the NVRAM store for a run. InstallFirmware writes the ACPI images, then the raw images, then the
 * information blocks, so a later write wins where two overlap. At the first image that does not
 * fit it returns with error set and no SMI handler attached. StartNvram chooses between the
 * board's variables and a folder's.
 */
#include "sim/firmware/FirmwareInstall.h"

#include <array>

#include "host/HexText.h"
#include "sim/firmware/InfoBlock.h"
#include "sim/firmware/PhysicalMemoryView.h"

namespace sim {
namespace {

constexpr uint32_t kTablesBelowTopOfRam = 0x10000;
constexpr uint16_t kDefaultSmiPort = 0xB2;

bool Place(PhysicalMemory& memory, const MemoryImage& image) {
    return memory.WriteBytes(image.address, image.bytes.data(), image.bytes.size());
}

} // namespace

InstalledFirmware InstallFirmware(SimPc& pc, NvramStore& store) {
    InstalledFirmware installed;
    const Board& board = pc.GetBoard();
    const FirmwareConfig& firmware = board.firmware;
    PhysicalMemory& memory = pc.Memory();

    if (firmware.acpi) {
        // By default the top 64 KiB of RAM, e.g. FF0000h on a 16 MiB board.
        uint32_t tables = firmware.acpi->tablesAddress.value_or(board.ramBytes - kTablesBelowTopOfRam);
        installed.acpi = BuildAcpiTables(*firmware.acpi, tables);
        for (const MemoryImage& image : installed.acpi.images) {
            if (!Place(memory, image)) {
                installed.error = "ACPI table at " + host::Hex(image.address) + " does not lie in RAM or ROM";
                return installed;
            }
        }
    }
    for (const MemoryImage& image : firmware.memory) {
        if (!Place(memory, image)) {
            installed.error = "memory image at " + host::Hex(image.address) + " does not lie in RAM or ROM";
            return installed;
        }
    }
    for (const InfoBlockConfig& config : firmware.blocks) {
        std::array<uint8_t, kInfoBlockSize> block = BuildInfoBlock(config);
        if (!memory.WriteBytes(config.address, block.data(), block.size())) {
            installed.error = "information block at " + host::Hex(config.address) + " does not lie in the ROM";
            return installed;
        }
    }

    // Precedence: the SMI config's port, then the ACPI SMI command port, then B2h.
    installed.smiPort = firmware.smi.port.value_or(firmware.acpi ? firmware.acpi->smiCommandPort : kDefaultSmiPort);
    if (firmware.smi.handler) {
        auto handler = std::make_shared<SmiVariableHandler>(store, firmware.smi);
        // The lambda shares ownership of the handler; the low byte of EAX is passed as the command
        // byte.
        pc.AttachSmiHandler(installed.smiPort, [handler](const platform::SmiRegisters& registers, PhysicalMemory& m) {
            PhysicalMemoryView view(m);
            handler->OnCommandWrite(static_cast<uint8_t>(registers.eax), registers, view);
        });
        installed.handler = handler;
    }
    return installed;
}

std::optional<std::string> StartNvram(const Board& board, const std::optional<std::filesystem::path>& folder,
                                      bool created, std::unique_ptr<NvramStore>& store,
                                      std::vector<std::string>& skipped) {
    // The store starts as the board's variables in memory, and a folder load error leaves it that
    // way.
    store = std::make_unique<NvramStore>(board.firmware.nvram);
    if (!folder) return std::nullopt;
    // The folder is loaded into a separate store built from the capacity alone, so its content is
    // kept apart from the board's variables.
    auto loaded = std::make_unique<NvramStore>(board.firmware.nvram.capacity);
    if (auto error = loaded->LoadFolder(*folder, skipped)) return error;
    // A folder made for this run starts with the board's variables, unless
    // another run that made it at the same time has put its own there first.
    if (created && loaded->Variables().empty() && skipped.empty()) return store->BindFolder(*folder);
    // Otherwise the folder's variables replace the board's, even for an empty folder that this run
    // did not just create.
    store = std::move(loaded);
    return std::nullopt;
}

} // namespace sim
