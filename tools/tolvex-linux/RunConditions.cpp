/*
 * Gathers, without touching a port, what a run would meet, for probe. This is the run's checks
 * (with no switches and power not ignored) plus the lock state, and the mounted FAT file systems.
 * It then renders them as JSON fields or as text lines.
 */
#include "RunConditions.h"

#include "linux/BootMode.h"
#include "linux/StagedRun.h"

namespace tolvexlinux {

RunConditions FindRunConditions(const linuxpc::Root& root, const host::DosConfig& dos,
                                linuxpc::FileSystems& fileSystems) {
    // With no switches and ignorePower false, the checks report what a plain run without
    // --ignore-power would meet.
    linuxpc::CheckSetup setup{root, dos, {}, false, linuxpc::EfivarfsMounted(root)};
    RunConditions conditions;
    conditions.checks = linuxpc::RunChecks(setup, fileSystems);
    // The lock state is inserted at index 1, after the first check, which requires RunChecks to
    // return at least one check.
    conditions.checks.insert(conditions.checks.begin() + 1, linuxpc::LockState(root));
    conditions.fatMounts = linuxpc::ListFatMounts(root, fileSystems);
    return conditions;
}

void AddRunConditions(nlohmann::ordered_json& json, const RunConditions& conditions) {
    using Json = nlohmann::ordered_json;
    json["checks"] = Json::array();
    for (const linuxpc::Check& check : conditions.checks) {
        json["checks"].push_back({{"name", check.name}, {"passed", check.passed}, {"text", check.text}});
    }
    json["fat_file_systems"] = Json::array();
    for (const linuxpc::FatMount& m : conditions.fatMounts) {
        json["fat_file_systems"].push_back({{"mount_point", m.mountPoint},
                                            {"device", m.device},
                                            {"disk", m.disk.empty() ? Json(nullptr) : Json(m.disk)},
                                            {"partition", m.partition == 0 ? Json(nullptr) : Json(m.partition)},
                                            {"esp", m.esp ? Json(*m.esp) : Json(nullptr)},
                                            {"size", m.bytes},
                                            {"free", m.freeBytes},
                                            {"cluster_size", m.clusterBytes}});
    }
}

std::string RunConditionsText(const RunConditions& conditions) {
    std::string text;
    for (const linuxpc::Check& check : conditions.checks) {
        text += "Check " + check.name + ": " + (check.passed ? "passes, " : "refuses: ") + check.text + "\n";
    }
    // An empty list still gets one line, so the text always says whether a FAT file system was
    // found.
    if (conditions.fatMounts.empty()) text += "FAT file systems: none mounted\n";
    for (const linuxpc::FatMount& mount : conditions.fatMounts)
        text += "FAT file system: " + FatMountText(mount) + "\n";
    return text;
}

} // namespace tolvexlinux
