/*
 * Implements BoardView for a Linux PC after the restart. The running block is read through the
 * tool's FirmwareInfo, with the machine wrapped in a ReadOnlyMachine. The request is read or
 * deleted either through efivarfs or through the tool's VariableServices over the SMI. WithTool
 * installs the program's services for each use and restores the previous ones afterwards. A RunEnd
 * raised inside is kept in stopped_, which ReadRequest and DeleteRequest turn into their failure
 * text.
 */
#include "linux/BoardAfterRestart.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include <unistd.h>

#include "base/Create.h"
#include "firmware/FirmwareInfo.h"
#include "firmware/VariableServices.h"
#include "host/RunEnd.h"
#include "host/staged/FlashRequestData.h"
#include "hw/HardwareAccess.h"
#include "linux/BootMode.h"
#include "linux/FatFolders.h"
#include "linux/ToolHardware.h"
#include "linux/probe/ReadOnlyMachine.h"

namespace linuxpc {

namespace {

// Largest request read: far more than a staging path of DOS length needs,
// and small enough for the firmware-visible buffers of an SMI get.
constexpr uint32_t kMaxRequestBytes = 4096;

// "NoxELUtility" as UCS-2 with its terminator, as efivarfs takes names.
std::vector<uint8_t> RequestNameUnits() {
    // Each ASCII character becomes a low byte followed by a zero byte. The 12 characters of
    // "NoxELUtility" plus the terminator make 26 bytes.
    std::vector<uint8_t> units;
    for (const char* c = staged::kRequestName; *c != 0; ++c) {
        units.push_back(static_cast<uint8_t>(*c));
        units.push_back(0);
    }
    units.push_back(0);
    units.push_back(0);
    return units;
}

std::string Code(uint8_t code) {
    char text[8];
    // For example, 14 gives "0Eh".
    std::snprintf(text, sizeof text, "%02Xh", code);
    return text;
}

// Runs `use` with the program's services installed and the hardware
// access object created, as a run's start creates it; a fault on the way
// (a range the kernel refused) is kept in `stopped`.
void WithTool(LinuxPc& pc, platform::Machine* machine, std::string& stopped, const std::function<void()>& use) {
    platform::Services services = pc.Services();
    // A given machine replaces the one in the services, and the variables service is cleared.
    if (machine != nullptr) {
        services.machine = machine;
        services.variables = nullptr;
    }
    platform::Services before = platform::Current();
    platform::Install(services);
    try {
        ToolHardware hardware;
        // The work runs only when the hardware access object reports itself ready.
        if (hardware) use();
    } catch (const host::RunEnd& end) {
        stopped = end.text;
    }
    // Runs after a RunEnd too, so later calls see the services that were installed before.
    platform::Install(before);
}

} // namespace

std::optional<FirmwareInfoBlock> BoardAfterRestart::RunningBlock() {
    std::optional<FirmwareInfoBlock> block;
    ReadOnlyMachine guard(pc_.Machine());
    WithTool(pc_, &guard, stopped_, [&] {
        FirmwareInfo* info = Create<FirmwareInfo>();
        if (info != nullptr && info->Found == 1) block = info->Block;
        Destroy(info);
    });
    // Undone only after WithTool returns, once nothing uses the guard any more.
    guard.RestoreIndexes();
    return block;
}

staged::RequestRead BoardAfterRestart::ReadRequest() {
    staged::RequestRead read;
    const host::Guid guid = staged::RequestGuid();
    std::vector<uint8_t> data(kMaxRequestBytes);
    // Holds the buffer's size on input and the variable's length on output. It is the only length
    // trusted at the end.
    uint32_t size = kMaxRequestBytes;
    if (transport_ == Transport::Efivarfs) {
        const std::vector<uint8_t> name = RequestNameUnits();
        Efivarfs efivarfs(pc_.GetRoot().Path(kEfivarsFolder));
        uint32_t attributes = 0;
        uint8_t code =
            efivarfs.Get(name.data(), static_cast<uint32_t>(name.size()), guid.data(), attributes, size, data.data());
        // A missing variable leaves `read` at its defaults and sets no reason.
        if (code == Efivarfs::kNotFound) return read;
        if (code != 0) {
            read.kind = staged::RequestRead::Kind::Unreadable;
            read.why = "efivarfs answered " + Code(code);
            return read;
        }
    } else {
        // Through the SMI a get the firmware does not answer, or answers
        // with an error, cannot be told from an absent variable.
        bool got = false;
        WithTool(pc_, nullptr, stopped_, [&] {
            VariableServices* variables = Create<VariableServices>();
            if (variables != nullptr)
                got = variables->GetVariable(staged::kRequestName, guid.data(), nullptr, size, data.data());
            Destroy(variables);
        });
        if (!stopped_.empty()) {
            read.kind = staged::RequestRead::Kind::Unreadable;
            read.why = stopped_;
            return read;
        }
        if (!got) return read;
    }
    read.kind = staged::RequestRead::Kind::Present;
    // Only the bytes that the get reported are kept.
    read.data.assign(data.begin(), data.begin() + size);
    return read;
}

std::string BoardAfterRestart::DeleteRequest() {
    const host::Guid guid = staged::RequestGuid();
    std::string failed;
    if (transport_ == Transport::Efivarfs) {
        const std::vector<uint8_t> name = RequestNameUnits();
        Efivarfs efivarfs(pc_.GetRoot().Path(kEfivarsFolder));
        // Writing zero bytes with no data deletes the variable, and one already absent counts as
        // deleted.
        uint8_t code = efivarfs.Set(name.data(), static_cast<uint32_t>(name.size()), guid.data(), 0, 0, nullptr);
        if (code != 0 && code != Efivarfs::kNotFound) failed = "efivarfs answered " + Code(code);
    } else {
        bool deleted = false;
        WithTool(pc_, nullptr, stopped_, [&] {
            VariableServices* variables = Create<VariableServices>();
            if (variables != nullptr) {
                deleted =
                    variables->SetVariable(staged::kRequestName, guid.data(), staged::kRequestAttributes, 0, nullptr);
            }
            Destroy(variables);
        });
        if (!stopped_.empty())
            failed = stopped_;
        else if (!deleted)
            failed = "the firmware's SMI handler did not delete it";
    }
    // Syncs in both transports, whether the delete succeeded or not.
    kernel_.Sync();
    return failed;
}

std::vector<std::string> BoardAfterRestart::FatRoots() {
    std::vector<std::string> roots;
    for (const FatFolder& mount : MountedFatFileSystems(pc_.GetRoot())) roots.push_back(mount.folder);
    return roots;
}

std::string BoardAfterRestart::RemoveFile(const std::string& path) {
    // Returns errno's text on failure, and an empty string on success.
    if (::unlink(path.c_str()) != 0) return std::strerror(errno);
    kernel_.Sync();
    return {};
}

} // namespace linuxpc
