#pragma once
// The simulated firmware's update step at boot. It reads the flash request
// "NoxELUtility"; with none it boots on its current firmware. With one, it
// opens the request's path on drive C:, checks the staging file as the
// tool's status does (staged::CheckStagedImage: trailer, ImageOffset, a
// valid block for the board's model, version not below the board's
// minimum unless FlagX or FlagALL), then flashes the image part into the
// NVRAM folder's flash file, so that the board's running block becomes the
// image's. Whether it flashed or refused, it deletes the request, so that
// a refused request is not tried at every boot; only a flash it could not
// write keeps the request for the next boot.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "firmware/FirmwareInfoBlock.h"
#include "host/staged/FlashRequestData.h"
#include "sim/Board.h"
#include "sim/firmware/NvramStore.h"

namespace sim {

struct BootReport {
    enum class Outcome { NoRequest, Updated, Refused, FlashFailed };
    Outcome outcome = Outcome::NoRequest;
    std::optional<FirmwareInfoBlock> before; // the running block before the boot
    std::optional<FirmwareInfoBlock> after;  // and after it
    std::vector<uint8_t> requestData;        // the request's data, when there was one
    std::optional<staged::FlashRequestData> request;
    std::string stagingFile;          // host path, when the file was found
    std::vector<std::string> reasons; // why the update was refused or failed
    std::string versionNote;
    bool requestDeleted = false;
};

// `board` as it runs now (ApplyFlash done); `store` bound to `folder`.
// After an update `board` runs the new firmware.
BootReport BootUpdate(Board& board, NvramStore& store, const std::map<char, std::string>& drives,
                      const std::filesystem::path& folder);

} // namespace sim
