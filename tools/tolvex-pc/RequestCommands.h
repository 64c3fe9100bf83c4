#pragma once
// tolvex-pc status, cancel and result: the pending flash request of a
// simulated board, withdrawn or judged after its boot, with the same
// verdicts, texts and exit statuses as tolvex-linux's on a real PC.
#include <string>

#include "programs/Command.h"
#include "SimBoardView.h"

namespace tolvexpc {

class StatusCommand : public programs::Command {
public:
    CLI::App* Declare(CLI::App& app) override;
    int Execute() override;

private:
    BoardOptions board_;
    bool json_ = false;
};

class CancelCommand : public programs::Command {
public:
    CLI::App* Declare(CLI::App& app) override;
    int Execute() override;

private:
    BoardOptions board_;
    bool keepFile_ = false;
};

class ResultCommand : public programs::Command {
public:
    CLI::App* Declare(CLI::App& app) override;
    int Execute() override;

private:
    BoardOptions board_;
    std::string file_;
    bool json_ = false;
};

} // namespace tolvexpc
