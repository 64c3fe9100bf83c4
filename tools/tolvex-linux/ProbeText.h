#pragma once
// The probe's findings as JSON and as lines of text.
#include <string>

#include <nlohmann/json.hpp>

#include "linux/probe/Probe.h"

namespace tolvexlinux {

nlohmann::ordered_json ProbeJson(const linuxpc::ProbeReport& report);
std::string ProbeText(const linuxpc::ProbeReport& report);

} // namespace tolvexlinux
