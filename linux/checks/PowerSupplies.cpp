/*
 * Walks each entry of the power supply folder and reads its one-line attribute files. Mains and
 * USB supplies are counted, with how many are online, and batteries not scoped to a device are
 * listed with their charge and status.
 */
#include "linux/checks/PowerSupplies.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace linuxpc {

namespace {

// A missing or unreadable file gives an empty line, which matches no type and no "1".
std::string FirstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

std::optional<int> Percent(const std::string& text) {
    // Only up to three digits are accepted, so stoi cannot overflow or throw; "101", "-5" and ""
    // give none.
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    int value = std::stoi(text);
    return value <= 100 ? std::optional<int>(value) : std::nullopt;
}

} // namespace

PowerSupplies ReadPowerSupplies(const Root& root) {
    PowerSupplies supplies;
    std::error_code error;
    std::vector<std::filesystem::path> entries;
    for (const auto& entry : std::filesystem::directory_iterator(root.Path(kPowerSupplyFolder), error)) {
        entries.push_back(entry.path());
    }
    // Sorted so batteries are listed, and refused, in a stable order by entry name.
    std::sort(entries.begin(), entries.end());
    for (const std::filesystem::path& entry : entries) {
        const std::string type = FirstLine(entry / "type");
        if (type == "Mains" || type == "USB") {
            ++supplies.mainsListed;
            if (FirstLine(entry / "online") == "1") ++supplies.mainsOnline;
        } else if (type == "Battery" && FirstLine(entry / "scope") != "Device") {
            supplies.batteries.push_back(
                {entry.filename().string(), Percent(FirstLine(entry / "capacity")), FirstLine(entry / "status")});
        }
    }
    return supplies;
}

} // namespace linuxpc
