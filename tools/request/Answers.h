#pragma once
// status, cancel and result as both programs carry them out once the board
// is open: the findings written to `out` (as text, or as JSON when asked),
// the command's exit status returned.
#include <ostream>
#include <string>

#include "request/PendingRequest.h"

namespace request {

int AnswerStatus(BoardView& board, bool json, std::ostream& out);
int AnswerCancel(BoardView& board, bool keepFile, std::ostream& out);
int AnswerResult(BoardView& board, const std::string& file, bool json, std::ostream& out);

} // namespace request
