#pragma once
// What a tolvex-linux run would meet on this PC, for probe: the checks a
// run makes (the lock looked at, not taken) and the mounted FAT file
// systems a drive can be mapped to. Read without touching a port.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/dos/DosPaths.h"
#include "linux/FatMounts.h"
#include "linux/FileSystems.h"
#include "linux/checks/RunChecks.h"

namespace tolvexlinux {

struct RunConditions {
    std::vector<linuxpc::Check> checks;
    std::vector<linuxpc::FatMount> fatMounts;
};

RunConditions FindRunConditions(const linuxpc::Root& root, const host::DosConfig& dos,
                                linuxpc::FileSystems& fileSystems);

// Adds "checks" and "fat_file_systems" to a probe's JSON.
void AddRunConditions(nlohmann::ordered_json& json, const RunConditions& conditions);
// "Check power: passed, no battery" lines, then "FAT file system: ..." lines.
std::string RunConditionsText(const RunConditions& conditions);

} // namespace tolvexlinux
