#pragma once
// Whether a staging file is whole for the request that names it and the
// firmware that will read it: the PackageTrailer at its end (magic, sum,
// format and size), the request's ImageOffset inside the file and equal to
// the trailer's and to the first Place_Offset record's, a valid "$CN1368$"
// block for the running model in the image part (the last one decides, as
// in the tool's image check), and that block's version not below the
// running firmware's minimum unless the request says the tool skipped its
// image check (FlagX, FlagALL).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "firmware/FirmwareInfoBlock.h"
#include "host/staged/FlashRequestData.h"

namespace staged {

struct StagedImage {
    uint64_t size = 0;
    std::optional<uint32_t> recordOffset;  // ImageOffset of the first Place_Offset record
    std::optional<uint32_t> trailerOffset; // ImageOffset of the trailer, when it has its magic
    // The image: [imageOffset, imageEnd), imageEnd being where the trailer starts.
    uint64_t imageEnd = 0;
    std::optional<FirmwareInfoBlock> block; // the image's block for the running model
    std::vector<std::string> damage;        // what is wrong; empty when whole
    // How the image's version and date stand against the running firmware's.
    std::string versionNote;

    bool Whole() const { return damage.empty(); }
};

// `running` is the running firmware's block, none when it shows none (then
// the model cannot be checked, which counts as damage).
StagedImage CheckStagedImage(const std::string& hostPath, const FlashRequestData& request,
                             const std::optional<FirmwareInfoBlock>& running);

// What a staging file says it stages, read without its request (after the
// firmware has deleted it): the image's block for `model` (the last valid
// one between the Place_Offset record's ImageOffset and the trailer). None
// when the file has no record or trailer, or no such block.
std::optional<FirmwareInfoBlock> StagedBlock(const std::string& hostPath, const std::string& model);

} // namespace staged
