// What the firmware and status read after the restart: the flash request's
// data and the staging file it names, against a running DEMO-B450M P1.05
// that accepts images from 1.00. The input is a length-prefixed request,
// then the file. A request that decodes names a printable path; a file
// judged whole has a block for the running model, and reading it back
// without the request (as result does) finds that same block.
#include <cstring>
#include <filesystem>

#include "host/staged/FlashRequestData.h"
#include "host/staged/StagedImage.h"
#include "sim/firmware/InfoBlock.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FirmwareInfoBlock running = [] {
        sim::InfoBlockConfig config;
        config.model = "DEMO-B450M";
        config.major = 1;
        config.minor = 5;
        return FirmwareInfoBlock::FromBytes(sim::BuildInfoBlock(config).data());
    }();
    FuzzInput in(data, size);
    const std::vector<uint8_t> requestData = in.Piece();
    const std::vector<uint8_t> file = in.Rest();
    std::string why;
    std::optional<staged::FlashRequestData> request = staged::DecodeFlashRequest(requestData, why);
    FUZZ_CHECK(request.has_value() == why.empty(), "a request decodes, or says why not");
    if (!request) return 0;
    for (char c : request->path) FUZZ_CHECK(c >= 0x20 && c <= 0x7E, "the path is printable");

    const std::filesystem::path path = FuzzFolder() / "DOSROM";
    WriteFuzzFile(path, file.data(), file.size());
    staged::StagedImage image = staged::CheckStagedImage(path.string(), *request, running);
    FUZZ_CHECK(image.size == file.size(), "the size is the file's");
    if (image.Whole()) {
        FUZZ_CHECK(image.block.has_value(), "a whole file has the running model's block");
        FUZZ_CHECK(image.trailerOffset == request->imageOffset && image.recordOffset == request->imageOffset,
                   "a whole file's offsets agree with the request");
        std::optional<FirmwareInfoBlock> back = staged::StagedBlock(path.string(), "DEMO-B450M");
        uint8_t a[64], b[64];
        image.block->ToBytes(a);
        FUZZ_CHECK(back.has_value(), "the block is found again without the request");
        back->ToBytes(b);
        FUZZ_CHECK(std::memcmp(a, b, sizeof a) == 0, "the same block");
    }
    return 0;
}
