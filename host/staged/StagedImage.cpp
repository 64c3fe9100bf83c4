/*
 * Checks a staging file against its flash request and the running firmware's block, collecting
 * each problem as text instead of stopping at the first. The order matters: CheckTrailer fills
 * trailerOffset and the Place_Offset search fills recordOffset before CheckOffsets compares them
 * with the request. Errors thrown while reading become damage entries. StagedBlock repeats a
 * lighter part of the same path for a file whose request is gone.
 */
#include "host/staged/StagedImage.h"

#include <cstdio>
#include <stdexcept>

#include <sys/stat.h>

#include "host/ShownText.h"
#include "host/staged/BlockTexts.h"
#include "host/staged/ByteFields.h"
#include "host/staged/PackageBytes.h"

namespace staged {

namespace {

std::string Number(uint64_t value) { return std::to_string(value); }

void CheckTrailer(const std::string& path, StagedImage& image) {
    const std::vector<uint8_t> trailer = ReadTail(path, image.size, PackageTrailerSize);
    if (!HasTrailerMagic(trailer)) {
        image.damage.push_back("no PackageTrailer at its end (the file is cut short or was never whole)");
        return;
    }
    if (Sum8(trailer, 0, 31) != trailer[31]) {
        image.damage.push_back("the PackageTrailer's sum is wrong");
        return;
    }
    if (trailer[8] != 0x01 || trailer[9] != PackageTrailerSize) {
        image.damage.push_back("the PackageTrailer's format or size is not 1/32");
        return;
    }
    // Set only when magic, sum, format and size all pass. Otherwise CheckOffsets skips the trailer
    // comparison, and the damage already names the trailer.
    image.trailerOffset = GetU32(trailer, 10);
}

void CheckOffsets(const FlashRequestData& request, StagedImage& image) {
    // Equal to imageEnd passes this check, which gives an empty image part.
    if (request.imageOffset > image.imageEnd) {
        image.damage.push_back("the request's ImageOffset " + Number(request.imageOffset) +
                               " lies outside the file's image part (0 to " + Number(image.imageEnd) + ")");
    }
    if (image.trailerOffset && *image.trailerOffset != request.imageOffset) {
        image.damage.push_back("the request's ImageOffset " + Number(request.imageOffset) + " is not the trailer's " +
                               Number(*image.trailerOffset));
    }
    if (!image.recordOffset) {
        image.damage.push_back("no Place_Offset record");
    } else if (*image.recordOffset != request.imageOffset) {
        image.damage.push_back("the request's ImageOffset " + Number(request.imageOffset) +
                               " is not the Place_Offset record's " + Number(*image.recordOffset));
    }
}

// The last valid block for the model in [imageOffset, imageEnd); the models
// of valid blocks for others are collected to name them.
std::optional<FirmwareInfoBlock> FindBlock(const std::string& path, uint64_t imageOffset, uint64_t imageEnd,
                                           const std::string& model, std::string& others) {
    std::optional<FirmwareInfoBlock> found;
    ForEachInfoBlock(path, [&](uint64_t at, const std::vector<uint8_t>& bytes) {
        // A block must lie wholly inside the image part and sum to 0. Blocks before ImageOffset,
        // for example in the package's own program, are ignored.
        if (at < imageOffset || at + InfoBlockSize > imageEnd || !IsValidInfoBlock(bytes)) return;
        FirmwareInfoBlock block = FirmwareInfoBlock::FromBytes(bytes.data());
        if (IsForModel(block, model)) {
            // Blocks come in file order, so each later match replaces the earlier one and the last
            // one wins.
            found = block;
        } else {
            std::string name = ModelNoDots(block);
            std::string quoted = "\"" + name + "\"";
            // Each model is named once, for example "A", "B" even when "A" appears three times.
            if (others.find(quoted) == std::string::npos) others += (others.empty() ? "" : ", ") + quoted;
        }
    });
    return found;
}

void CheckBlock(const std::string& path, const FlashRequestData& request, const FirmwareInfoBlock& running,
                StagedImage& image) {
    const std::string model = ModelNoDots(running);
    std::string others;
    // With ImageOffset outside the file there is nothing to search, and the missing block is
    // reported below.
    if (request.imageOffset <= image.imageEnd) {
        image.block = FindBlock(path, request.imageOffset, image.imageEnd, model, others);
    }
    if (!image.block) {
        std::string damage = "no valid \"$CN1368$\" block for \"" + host::EscapedText(model) + "\" in the image";
        if (!others.empty()) damage += " (it is for " + host::EscapedText(others) + ")";
        image.damage.push_back(damage);
        return;
    }
    const FirmwareInfoBlock& block = *image.block;
    int order = CompareVersions(block, running);
    image.versionNote = "image " + VersionText(block) + " (" + DateText(block) + ") is " +
                        (order < 0   ? "older than"
                         : order > 0 ? "newer than"
                                     : "the same version as") +
                        " the running " + VersionText(running) + " (" + DateText(running) + ")";
    if (!MeetsMinimum(block, running)) {
        // A version below the minimum is tolerated only when FlagX or FlagALL is set, and it is
        // then only noted.
        if (request.ImageCheckSkipped()) {
            image.versionNote += "; below the running minimum " + MinimumText(running) +
                                 ", allowed since the request says the image check was skipped";
        } else {
            image.damage.push_back("image version " + VersionText(block) + " is below the running firmware's minimum " +
                                   MinimumText(running));
        }
    }
}

} // namespace

StagedImage CheckStagedImage(const std::string& hostPath, const FlashRequestData& request,
                             const std::optional<FirmwareInfoBlock>& running) {
    StagedImage image;
    struct stat info;
    if (::stat(hostPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        image.damage.push_back("the staging file is not a regular file");
        return image;
    }
    image.size = static_cast<uint64_t>(info.st_size);
    // Fewer than 56 bytes cannot hold the 24-byte record and the 32-byte trailer.
    if (image.size < PlaceOffsetSize + PackageTrailerSize) {
        image.damage.push_back(Number(image.size) + " bytes, too short for a Place_Offset record and a PackageTrailer");
        return image;
    }
    image.imageEnd = image.size - PackageTrailerSize;
    try {
        CheckTrailer(hostPath, image);
        // The record's ImageOffset is the 32-bit field at byte 8 of its 24 bytes.
        if (auto record = FindPlaceOffsetRecord(hostPath)) image.recordOffset = GetU32(record->bytes, 8);
        CheckOffsets(request, image);
        if (running) {
            CheckBlock(hostPath, request, *running, image);
        } else {
            image.damage.push_back("the running firmware shows no \"$CN1368$\" block to check the image against");
        }
    } catch (const std::runtime_error& error) {
        // Damage found before the throw is kept, and the checks after it do not run.
        image.damage.push_back(error.what());
    }
    return image;
}

std::optional<FirmwareInfoBlock> StagedBlock(const std::string& hostPath, const std::string& model) {
    struct stat info;
    if (::stat(hostPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    const uint64_t size = static_cast<uint64_t>(info.st_size);
    if (size < PlaceOffsetSize + PackageTrailerSize) return std::nullopt;
    try {
        // Only the trailer's magic is tested here, not its sum or its offset.
        if (!HasTrailerMagic(ReadTail(hostPath, size, PackageTrailerSize))) return std::nullopt;
        std::optional<FoundRecord> record = FindPlaceOffsetRecord(hostPath);
        if (!record) return std::nullopt;
        std::string others;
        // The other models found are not needed here and are dropped.
        return FindBlock(hostPath, GetU32(record->bytes, 8), size - PackageTrailerSize, model, others);
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

} // namespace staged
