/*
 * Shows a firmware information block as one text line or as a JSON object, both built from the
 * same staged helpers.
 */
#include "request/BlockJson.h"

#include "host/ShownText.h"
#include "host/staged/BlockTexts.h"

namespace request {

std::string BlockLine(const FirmwareInfoBlock& block) {
    // The model and version are escaped, while the date and minimum texts go in as the helpers
    // give them.
    return host::EscapedText(staged::ModelNoDots(block)) + " " + host::EscapedText(staged::VersionText(block)) + " (" +
           staged::DateText(block) + "), accepts images from " + staged::MinimumText(block);
}

nlohmann::ordered_json BlockJson(const std::optional<FirmwareInfoBlock>& block) {
    // An absent block becomes JSON null.
    if (!block) return nullptr;
    return {{"model", host::EscapedText(staged::ModelNoDots(*block))},
            {"version", host::EscapedText(staged::VersionText(*block))},
            {"date", staged::DateText(*block)},
            {"minimum", staged::MinimumText(*block)}};
}

} // namespace request
