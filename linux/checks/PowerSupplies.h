#pragma once
// The power supplies of /sys/class/power_supply: mains adapters (type
// "Mains", "USB") with whether they are online, and the system's batteries
// with their charge and status. Batteries of devices (a wireless mouse:
// scope "Device") are left out.
#include <optional>
#include <string>
#include <vector>

#include "linux/Root.h"

namespace linuxpc {

constexpr const char* kPowerSupplyFolder = "/sys/class/power_supply";

struct Battery {
    std::string name;
    std::optional<int> capacity; // percent; none when unreadable
    std::string status;          // "Charging", "Discharging", "Full", ...; empty when unreadable
};

struct PowerSupplies {
    int mainsListed = 0;
    int mainsOnline = 0;
    std::vector<Battery> batteries;
};

PowerSupplies ReadPowerSupplies(const Root& root);

} // namespace linuxpc
