#pragma once
// cancel: withdraws a pending request. The variable goes first, then the
// staging file it names (unless kept), so that the firmware never finds a
// request whose file is gone. With nothing pending it says so and succeeds.
#include <string>

#include "request/PendingRequest.h"

namespace request {

constexpr int kCancelDone = 0;
constexpr int kCancelFailed = 1;

struct CancelReport {
    int status = kCancelDone;
    std::string text; // lines, each ended with a line feed
};

CancelReport Cancel(BoardView& board, bool keepFile);

} // namespace request
