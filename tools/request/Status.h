#pragma once
// status: is an update pending, and is the staging file it names whole?
// One verdict: nothing pending, pending and whole, or pending but the file
// is missing or damaged (saying what).
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "host/staged/BoardView.h"
#include "host/staged/StagedImage.h"
#include "request/PendingRequest.h"

namespace request {

// Exit statuses of status.
constexpr int kStatusWhole = 0;
constexpr int kStatusDamaged = 1;
constexpr int kStatusNothingPending = 4;

struct StatusReport {
    enum class Verdict { NothingPending, PendingWhole, PendingDamaged, PendingMissing };
    Verdict verdict = Verdict::NothingPending;
    std::optional<FirmwareInfoBlock> running;
    std::string fatRootsName;
    PendingRequest pending;
    std::optional<staged::StagedImage> image; // the first file found, checked
    std::string summary;                      // the verdict in one line
};

StatusReport Status(BoardView& board);
std::string StatusText(const StatusReport& report);
nlohmann::ordered_json StatusJson(const StatusReport& report);
int StatusExit(const StatusReport& report);

} // namespace request
