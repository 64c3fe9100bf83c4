#include "ProbeText.h"

#include <cstdio>

#include "request/FlashRequestText.h"

namespace tolvexlinux {

namespace {

std::string Hex(uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*Xh", digits, value);
    return text;
}

nlohmann::ordered_json HexOrNull(const std::optional<uint32_t>& value, int digits) {
    return value ? nlohmann::ordered_json(Hex(*value, digits)) : nlohmann::ordered_json(nullptr);
}

} // namespace

nlohmann::ordered_json ProbeJson(const linuxpc::ProbeReport& r) {
    nlohmann::ordered_json j;
    j["boot_mode"] = r.uefi ? "uefi" : "legacy";
    j["efivarfs_mounted"] = r.efivarfsMounted;
    j["default_variables"] = r.efivarfsMounted ? "efivarfs" : "smi";
    if (r.infoFound) {
        j["information_block"] = {{"model", r.model}, {"version", r.version}, {"date", r.date},
                                  {"min_major", r.minMajor}, {"min_minor", r.minMinor}};
    } else {
        j["information_block"] = nullptr;
        j["information_block_missing"] = "no \"$CN1368$\" block with a valid checksum in E0000h-FFFFFh";
    }
    j["rsdp"] = HexOrNull(r.rsdp, 8);
    j["rsdt"] = HexOrNull(r.rsdt, 8);
    j["facp"] = HexOrNull(r.facp, 8);
    j["smi_command_port"] = r.smiCommandPort ? nlohmann::ordered_json(Hex(*r.smiCommandPort, 4)) : nullptr;
    j["ecam_base"] = r.ecamFound ? nlohmann::ordered_json(Hex(r.ecamBase, 8)) : nullptr;
    j["pci_source"] = r.pciSource;
    j["pci_bus0"] = nlohmann::ordered_json::array();
    for (const linuxpc::PciFunctionInfo& f : r.pci) {
        j["pci_bus0"].push_back({{"device", f.device}, {"function", f.function}, {"vendor", Hex(f.vendorId, 4)},
                                 {"device_id", Hex(f.deviceId, 4)}, {"class", Hex(f.classCode, 6)}});
    }
    j["cmos_upper_bank"] = r.cmosUpperBank ? nlohmann::ordered_json(*r.cmosUpperBank) : nullptr;
    if (r.flashRequest) {
        j["flash_request"] = request::DescribeFlashRequest(*r.flashRequest);
    } else {
        j["flash_request"] = nullptr;
        j["flash_request_note"] = r.flashRequestNote;
    }
    j["writes_not_made"] = r.writesNotMade;
    j["stopped"] = r.stopped.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(r.stopped);
    return j;
}

std::string ProbeText(const linuxpc::ProbeReport& r) {
    std::string t;
    auto line = [&t](const std::string& label, const std::string& value) { t += label + ": " + value + "\n"; };
    line("Boot mode", r.uefi ? "UEFI" : "legacy BIOS");
    line("Variables", r.efivarfsMounted ? "efivarfs mounted (run default: efivarfs)" : "no efivarfs (run default: smi)");
    if (r.infoFound) {
        line("Information block", r.model + ", version " + r.version + ", " + r.date + ", accepts images from " +
                                      std::to_string(r.minMajor) + "." + std::to_string(r.minMinor));
    } else {
        line("Information block", "none (no \"$CN1368$\" block with a valid checksum in E0000h-FFFFFh)");
    }
    line("RSDP", r.rsdp ? Hex(*r.rsdp, 8) : "none in E0000h-FFFFFh");
    line("RSDT", r.rsdt ? Hex(*r.rsdt, 8) : "-");
    line("FACP", r.facp ? Hex(*r.facp, 8) : "-");
    line("SMI command port", r.smiCommandPort ? Hex(*r.smiCommandPort, 4) : "-");
    line("PCI configuration window", r.ecamFound ? Hex(r.ecamBase, 8) : "none found");
    if (r.pciSource.empty()) line("PCI bus 0", "not read");
    else line("PCI bus 0 (" + r.pciSource + ")", std::to_string(r.pci.size()) + " functions");
    for (const linuxpc::PciFunctionInfo& f : r.pci) {
        char text[80];
        std::snprintf(text, sizeof text, "  %02X.%u %04X:%04X class %06X\n", f.device, f.function, f.vendorId,
                      f.deviceId, f.classCode);
        t += text;
    }
    line("CMOS upper bank", r.cmosUpperBank ? *r.cmosUpperBank : "none answers");
    if (r.flashRequest) {
        t += "Flash request:\n" + request::DescribeFlashRequest(*r.flashRequest);
    } else {
        line("Flash request", r.flashRequestNote);
    }
    for (const std::string& write : r.writesNotMade) line("Not written", write);
    if (!r.stopped.empty()) line("Stopped", r.stopped);
    return t;
}

} // namespace tolvexlinux
