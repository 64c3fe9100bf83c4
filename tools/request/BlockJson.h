#pragma once
// A "$CN1368$" block in reports: one line of text and a JSON object.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "firmware/FirmwareInfoBlock.h"

namespace request {

// "DEMO-B450M P1.05 (2026/09/04), accepts images from 1.00"
std::string BlockLine(const FirmwareInfoBlock& block);
// {"model", "version", "date", "minimum"}, or null.
nlohmann::ordered_json BlockJson(const std::optional<FirmwareInfoBlock>& block);

} // namespace request
