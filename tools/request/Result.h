#pragma once
// result, after the reboot: did the staged update take? The running
// firmware's block is compared with the staged image's block, and the
// request's presence tells whether the firmware has acted on it:
//   updated         the request is gone and the running version and date
//                   are the staged image's;
//   not applied yet the request is still there;
//   not applied     the request is gone and the firmware is not the
//                   staged image's;
//   nothing staged  no request and no staging file.
// What it needs between the boots is in the staging file itself: with the
// request gone, the FAT file systems are searched for files named DOSROM
// (or the file given is used), and the newest that holds a staged image
// is the one compared.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "request/PendingRequest.h"

namespace request {

constexpr int kResultUpdated = 0;
constexpr int kResultNotApplied = 1;
constexpr int kResultNotAppliedYet = 4;
constexpr int kResultNothingStaged = 5;

// How deep below each FAT root a staging file is looked for.
constexpr int kStagingSearchDepth = 4;

struct ResultReport {
    enum class Verdict { Updated, NotAppliedYet, NotApplied, NothingStaged };
    Verdict verdict = Verdict::NothingStaged;
    std::optional<FirmwareInfoBlock> running;
    bool requestPresent = false;
    std::string stagingFile;                 // the file compared, when one was
    std::optional<FirmwareInfoBlock> staged; // its image's block for the running model
    std::string summary;
};

// `file`: the staging file to compare, instead of searching for one.
ResultReport Result(BoardView& board, const std::string& file);
std::string ResultText(const ResultReport& report);
nlohmann::ordered_json ResultJson(const ResultReport& report);
int ResultExit(const ResultReport& report);

} // namespace request
