#pragma once
// tolvex-pc status, cancel and result (request/Commands.h) answer about a
// simulated board: the board file, its drives and its NVRAM folder, with
// the same verdicts, texts and exit statuses as tolvex-linux's on a real PC.
#include "SimBoardView.h"
#include "request/Commands.h"

namespace tolvexpc {

class SimBoardAccess : public request::BoardAccess {
public:
    void Declare(CLI::App& sub) override { options_.Declare(sub); }
    int With(const std::string& command, const std::function<int(request::BoardView&)>& answer) override;
    std::string WhereFilesAre() const override { return "on drive C:"; }

private:
    BoardOptions options_;
};

} // namespace tolvexpc
