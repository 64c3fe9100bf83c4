/*
 * Carries out status, cancel and result on an open board. Each builds its report and writes it as
 * text or, for status and result when asked, as JSON with the staging file digest added. Each then
 * returns the exit status the report gives, which does not depend on the format.
 */
#include "Answers.h"

#include "request/Cancel.h"
#include "request/CommandTexts.h"
#include "request/Result.h"
#include "request/StagingFileDigest.h"
#include "request/Status.h"

namespace request {

int AnswerStatus(BoardView& board, bool json, std::ostream& out) {
    StatusReport report = Status(board);
    if (json) {
        nlohmann::ordered_json findings = StatusJson(report);
        AddStagingFileDigest(findings);
        WriteJson(out, findings);
    } else {
        out << StatusText(report);
    }
    return StatusExit(report);
}

int AnswerCancel(BoardView& board, bool keepFile, std::ostream& out) {
    CancelReport report = Cancel(board, keepFile);
    // cancel has no JSON form; its text is written as the report holds it.
    out << report.text;
    return report.status;
}

int AnswerResult(BoardView& board, const std::string& file, bool json, std::ostream& out) {
    ResultReport report = Result(board, file);
    if (json) {
        nlohmann::ordered_json findings = ResultJson(report);
        AddStagingFileDigest(findings);
        WriteJson(out, findings);
    } else {
        out << ResultText(report);
    }
    return ResultExit(report);
}

} // namespace request
