/*
 * Decodes the flash request variable's bytes with staged::DecodeFlashRequest and lays out its
 * fields as JSON, or the decoder's reason when decoding fails. The raw size and hex are added in
 * both cases, so data that does not decode can still be looked at.
 */
#include "RequestJson.h"

#include <string>

#include "host/HexText.h"
#include "host/staged/FlashRequestData.h"
#include "request/FlashRequestText.h"

namespace tolvexlinux {

nlohmann::ordered_json FlashRequestJson(const std::vector<uint8_t>& data) {
    nlohmann::ordered_json j;
    std::string why;
    if (std::optional<staged::FlashRequestData> q = staged::DecodeFlashRequest(data, why)) {
        j["format"] = q->requestFormat;
        j["flags"] = q->flags;
        j["flag_names"] = request::FlagNames(q->flags);
        j["request_size"] = q->requestSize;
        j["image_offset"] = q->imageOffset;
        j["path"] = q->path;
    } else {
        j["undecodable"] = why;
    }
    j["size"] = data.size();
    j["hex"] = host::HexBytes(data.data(), data.size());
    return j;
}

} // namespace tolvexlinux
