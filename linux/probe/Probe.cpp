#include "linux/probe/Probe.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "base/Create.h"
#include "base/LittleEndian.h"
#include "firmware/AcpiTables.h"
#include "firmware/FirmwareInfo.h"
#include "host/RunEnd.h"
#include "hw/HardwareAccess.h"
#include "hw/PciWalk.h"
#include "linux/BootMode.h"
#include "linux/ToolHardware.h"
#include "linux/probe/ReadOnlySession.h"
#include "linux/probe/UpperCmosBank.h"

namespace linuxpc {

namespace {

namespace fs = std::filesystem;

// "NoxELUtility", BBD1FC96-035D-41E6-A79C-7C5F9DAC5108.
constexpr const char* kFlashRequestFile = "/NoxELUtility-bbd1fc96-035d-41e6-a79c-7c5f9dac5108";
constexpr uint32_t kMaxVariableFile = 64 * 1024;

// Bus 0 from /sys/bus/pci/devices/0000:00:DD.F/config; false without sysfs.
bool PciFromSysfs(const Root& root, std::vector<PciFunctionInfo>& out) {
    std::error_code error;
    fs::path folder = root.Path("/sys/bus/pci/devices");
    if (!fs::is_directory(folder, error)) return false;
    std::vector<std::string> names;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        if (name.size() == 12 && name.compare(0, 8, "0000:00:") == 0 && name[10] == '.') names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::ifstream config(folder / name / "config", std::ios::binary);
        uint8_t bytes[12] = {};
        if (!config.read(reinterpret_cast<char*>(bytes), sizeof bytes)) continue;
        PciFunctionInfo info;
        info.device = static_cast<uint8_t>(std::stoi(name.substr(8, 2), nullptr, 16));
        info.function = static_cast<uint8_t>(name[11] - '0');
        info.vendorId = le::Get16(bytes);
        info.deviceId = le::Get16(bytes + 2);
        info.classCode = le::Get32(bytes + 8) >> 8; // bytes 9-11, above the revision ID
        out.push_back(info);
    }
    return true;
}

void PciFromPorts(HardwareAccess& hw, std::vector<PciFunctionInfo>& out) {
    PciWalk walk(hw, 0);
    while (walk.Next()) {
        const uint32_t ids = hw.PciRead32(walk.Packed(), 0);
        if (ids == 0xFFFFFFFFu) continue;
        PciFunctionInfo info;
        info.device = walk.Device();
        info.function = walk.Function();
        info.vendorId = static_cast<uint16_t>(ids);
        info.deviceId = static_cast<uint16_t>(ids >> 16);
        info.classCode = hw.PciRead32(walk.Packed(), 8) >> 8;
        out.push_back(info);
    }
}

void ReadFlashRequest(const Root& root, ProbeReport& report) {
    if (!report.efivarfsMounted) {
        report.flashRequestNote = "not read: efivarfs is not mounted, and a probe raises no SMI";
        return;
    }
    std::ifstream file(root.Path(std::string(kEfivarsFolder) + kFlashRequestFile), std::ios::binary);
    if (!file) {
        report.flashRequestNote = "absent";
        return;
    }
    std::vector<uint8_t> bytes;
    char c;
    while (bytes.size() <= kMaxVariableFile && file.get(c)) bytes.push_back(static_cast<uint8_t>(c));
    if (bytes.size() < 4 || bytes.size() > kMaxVariableFile) {
        report.flashRequestNote = "unreadable (" + std::to_string(bytes.size()) + " bytes)";
        return;
    }
    report.flashRequest = std::vector<uint8_t>(bytes.begin() + 4, bytes.end());
}

// Where the block the tool takes lies: its search rule (the first
// occurrence in address order whose bytes sum to zero), address kept.
std::optional<uint32_t> BlockAddress(HardwareAccess& hw) {
    uint8_t bytes[FirmwareInfoBlock::kBytes];
    for (uint32_t n = 0; n <= UINT16_MAX; ++n) {
        const uint32_t address = hw.FindInPhys(FirmwareInfo::kRomStart, FirmwareInfo::kRomLength,
                                               HardwareAccess::Occurrence(static_cast<uint16_t>(n)),
                                               FirmwareInfoBlock::kSignature, FirmwareInfoBlock::kSignatureLength);
        if (address == HardwareAccess::NotFound) break;
        hw.ReadPhysBlock(address, bytes, FirmwareInfoBlock::kBytes);
        if (FirmwareInfo::IsChecksumValid(bytes, FirmwareInfoBlock::kBytes)) return address;
    }
    return std::nullopt;
}

void ProbeWithTool(ProbeReport& report, const Root& root) {
    ToolHardware hardware;
    if (!hardware) return;
    HardwareAccess& hw = *hardware;
    report.ecamSearched = true;
    report.ecamBase = hw.EcamBase;
    report.ecamFound = hw.EcamFound == 1;

    FirmwareInfo* info = Create<FirmwareInfo>();
    if (info != nullptr) report.infoSearched = true;
    if (info != nullptr && info->Found == 1) {
        report.blockAddress = BlockAddress(hw);
        report.infoFound = true;
        report.model = info->ModelText.Text();
        report.version = info->VersionText.Text();
        report.date = info->DateText.Text();
        report.minMajor = info->CurBIOSMinMajor;
        report.minMinor = info->CurBIOSMinMinor;
    }
    Destroy(info);

    AcpiTables* tables = Create<AcpiTables>();
    if (tables != nullptr) report.acpiSearched = true;
    if (tables != nullptr && tables->RsdpFound == 1) {
        TableEntry entry;
        if (tables->GetEntry(0, entry)) report.rsdp = entry.Address;
        if (tables->GetEntry(1, entry)) report.rsdt = entry.Address;
        if (tables->FindTable(String("FACP"), entry)) report.facp = entry.Address;
        uint16_t port = 0;
        if (tables->SmiCommandPort(port)) report.smiCommandPort = port;
    }
    Destroy(tables);

    if (PciFromSysfs(root, report.pci)) {
        report.pciSource = "sysfs";
    } else {
        report.pciSource = "ports";
        PciFromPorts(hw, report.pci);
    }
    report.pciRead = true;
    if (const uint8_t upper = UpperCmosBank(hw)) {
        report.cmosUpperBank = upper == 0x72 ? "72h/73h" : "74h/75h";
    }
    report.cmosRead = true;
}

} // namespace

ProbeReport Probe(LinuxPc& pc) {
    ProbeReport report;
    report.uefi = pc.Uefi();
    report.efivarfsMounted = EfivarfsMounted(pc.GetRoot());
    report.kernelWindows = pc.Physical().Windows().All();

    {
        ReadOnlySession session(pc);
        try {
            ProbeWithTool(report, pc.GetRoot());
        } catch (const host::RunEnd& end) {
            report.stopped = end.text;
        }
        report.writesNotMade = session.Guard().Refused();
    }
    ReadFlashRequest(pc.GetRoot(), report);
    return report;
}

} // namespace linuxpc
