/*
 * Renders a probe report as JSON and as text. Both follow the same order of findings and, for most
 * of them, tell apart three states: found, searched without result, and not searched because the
 * probe stopped first. In the JSON both missing states are null, and the not_searched list names
 * the keys whose null means not searched. The text says so in place with kNotSearched.
 */
#include "ProbeText.h"

#include <cstdio>

#include "RequestJson.h"
#include "host/HexText.h"
#include "request/FlashRequestText.h"

namespace tolvexlinux {

namespace {

nlohmann::ordered_json HexOrNull(const std::optional<uint32_t>& value, int digits) {
    return value ? nlohmann::ordered_json(host::Hex(*value, digits)) : nlohmann::ordered_json(nullptr);
}

constexpr const char* kNotSearched = "not known: the probe stopped before this search ended (see Stopped)";

std::string Windows(const std::vector<linuxpc::ConfigWindow>& windows) {
    std::string text;
    for (const linuxpc::ConfigWindow& w : windows) {
        char one[80];
        // Each window becomes, for example, "E0000000h-EFFFFFFFh (segment 0000, buses 00-FF)",
        // with ", " before every window after the first.
        std::snprintf(one, sizeof one, "%s%08llXh-%08llXh (segment %04X, buses %02X-%02X)", text.empty() ? "" : ", ",
                      static_cast<unsigned long long>(w.first), static_cast<unsigned long long>(w.last), w.segment,
                      w.startBus, w.endBus);
        text += one;
    }
    // An empty list reads "none listed" rather than an empty value.
    return text.empty() ? "none listed" : text;
}

// The JSON keys whose null means "not searched" rather than "none".
std::vector<std::string> NotSearched(const linuxpc::ProbeReport& r) {
    std::vector<std::string> keys;
    if (!r.ecamSearched) keys.push_back("ecam_base");
    if (!r.infoSearched) keys.push_back("information_block");
    // An ACPI search that did not end covers all four keys at once, as the text also shows them
    // under one search.
    if (!r.acpiSearched) keys.insert(keys.end(), {"rsdp", "rsdt", "facp", "smi_command_port"});
    if (!r.pciRead) keys.push_back("pci_bus0");
    if (!r.cmosRead) keys.push_back("cmos_upper_bank");
    return keys;
}

} // namespace

nlohmann::ordered_json ProbeJson(const linuxpc::ProbeReport& r) {
    nlohmann::ordered_json j;
    j["boot_mode"] = r.uefi ? "uefi" : "legacy";
    j["efivarfs_mounted"] = r.efivarfsMounted;
    j["default_variables"] = r.efivarfsMounted ? "efivarfs" : "smi";
    if (r.infoFound) {
        j["information_block"] = {{"address", HexOrNull(r.blockAddress, 5)},
                                  {"model", r.model},
                                  {"version", r.version},
                                  {"date", r.date},
                                  {"min_major", r.minMajor},
                                  {"min_minor", r.minMinor}};
    } else if (!r.infoSearched) {
        // A block not found and a search not made both give null; only the searched case adds
        // information_block_missing to say why.
        j["information_block"] = nullptr;
    } else {
        j["information_block"] = nullptr;
        j["information_block_missing"] = "no \"$CN1368$\" block with a valid checksum in E0000h-FFFFFh";
    }
    j["rsdp"] = HexOrNull(r.rsdp, 8);
    j["rsdt"] = HexOrNull(r.rsdt, 8);
    j["facp"] = HexOrNull(r.facp, 8);
    j["smi_command_port"] = r.smiCommandPort ? nlohmann::ordered_json(host::Hex(*r.smiCommandPort, 4)) : nullptr;
    j["ecam_base"] = r.ecamFound ? nlohmann::ordered_json(host::Hex(r.ecamBase, 8)) : nullptr;
    j["kernel_config_windows"] = nlohmann::ordered_json::array();
    for (const linuxpc::ConfigWindow& w : r.kernelWindows) {
        j["kernel_config_windows"].push_back({{"first", host::Hex(static_cast<uint32_t>(w.first), 8)},
                                              {"last", host::Hex(static_cast<uint32_t>(w.last), 8)},
                                              {"segment", w.segment},
                                              {"start_bus", w.startBus},
                                              {"end_bus", w.endBus}});
    }
    j["pci_source"] = r.pciSource;
    j["pci_bus0"] = nlohmann::ordered_json::array();
    for (const linuxpc::PciFunctionInfo& f : r.pci) {
        j["pci_bus0"].push_back({{"device", f.device},
                                 {"function", f.function},
                                 {"vendor", host::Hex(f.vendorId, 4)},
                                 {"device_id", host::Hex(f.deviceId, 4)},
                                 {"class", host::Hex(f.classCode, 6)}});
    }
    j["cmos_upper_bank"] = r.cmosUpperBank ? nlohmann::ordered_json(*r.cmosUpperBank) : nullptr;
    // Without the request data, the note takes its place and says why.
    if (r.flashRequest) {
        j["flash_request"] = FlashRequestJson(*r.flashRequest);
    } else {
        j["flash_request"] = nullptr;
        j["flash_request_note"] = r.flashRequestNote;
    }
    j["not_searched"] = NotSearched(r);
    j["writes_not_made"] = r.writesNotMade;
    // Null on a full run and otherwise the reason; ProbeCommand moves this key to the end after
    // adding the run conditions.
    j["stopped"] = r.stopped.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(r.stopped);
    return j;
}

std::string ProbeText(const linuxpc::ProbeReport& r) {
    std::string t;
    // Each finding is one "Label: value" line; the PCI functions and the flash request description
    // add blocks of their own.
    auto line = [&t](const std::string& label, const std::string& value) { t += label + ": " + value + "\n"; };
    line("Boot mode", r.uefi ? "UEFI" : "legacy BIOS");
    line("Variables",
         r.efivarfsMounted ? "efivarfs mounted (run default: efivarfs)" : "no efivarfs (run default: smi)");
    if (r.infoFound) {
        // The address is printed only when known; the minimum accepted version reads as
        // major.minor, so 2 and 5 give "2.5".
        line("Information block", (r.blockAddress ? "at " + host::Hex(*r.blockAddress, 5) + ", " : std::string()) +
                                      r.model + ", version " + r.version + ", " + r.date + ", accepts images from " +
                                      std::to_string(r.minMajor) + "." + std::to_string(r.minMinor));
    } else if (!r.infoSearched) {
        line("Information block", kNotSearched);
    } else {
        line("Information block", "none (no \"$CN1368$\" block with a valid checksum in E0000h-FFFFFh)");
    }
    // When the ACPI search did not end, one line stands for RSDP, RSDT, FACP and the SMI command
    // port; otherwise each of the last three shows "-" when missing.
    if (!r.acpiSearched) {
        line("RSDP", kNotSearched);
    } else {
        line("RSDP", r.rsdp ? host::Hex(*r.rsdp, 8) : "none in E0000h-FFFFFh");
        line("RSDT", r.rsdt ? host::Hex(*r.rsdt, 8) : "-");
        line("FACP", r.facp ? host::Hex(*r.facp, 8) : "-");
        line("SMI command port", r.smiCommandPort ? host::Hex(*r.smiCommandPort, 4) : "-");
    }
    // Not searched is tested before found, so a search that stopped never shows a base.
    line("PCI configuration window", !r.ecamSearched ? kNotSearched
                                     : r.ecamFound   ? host::Hex(r.ecamBase, 8)
                                                     : "none found by the tool's search");
    line("PCI configuration windows (kernel)", Windows(r.kernelWindows));
    if (!r.pciRead)
        line("PCI bus 0", kNotSearched);
    else
        line("PCI bus 0 (" + r.pciSource + ")", std::to_string(r.pci.size()) + " functions");
    // One indented line per function: device 1Fh, function 3, vendor 1234h, device 5678h and class
    // 0C0330h give "  1F.3 1234:5678 class 0C0330".
    for (const linuxpc::PciFunctionInfo& f : r.pci) {
        char text[80];
        std::snprintf(text, sizeof text, "  %02X.%u %04X:%04X class %06X\n", f.device, f.function, f.vendorId,
                      f.deviceId, f.classCode);
        t += text;
    }
    // A value comes first, then a read that found no answer, then the not-searched text.
    line("CMOS upper bank", r.cmosUpperBank ? *r.cmosUpperBank : r.cmosRead ? "none answers" : kNotSearched);
    if (r.flashRequest) {
        t += "Flash request:\n" + request::DescribeFlashRequest(*r.flashRequest);
    } else {
        line("Flash request", r.flashRequestNote);
    }
    for (const std::string& write : r.writesNotMade) line("Not written", write);
    // The Stopped line, when there is one, is always the last.
    if (!r.stopped.empty()) line("Stopped", r.stopped);
    return t;
}

} // namespace tolvexlinux
