#pragma once
// tolvex-linux status, cancel and result: the pending flash request of this
// PC, withdrawn or judged after the reboot (as root), with the same
// verdicts, texts and exit statuses as tolvex-pc's on a simulated board.
#include <string>

#include "programs/Command.h"

namespace tolvexlinux {

// The options all three take, and this PC opened for them.
struct RequestOptions {
    std::string variables;
    void Declare(CLI::App& sub);
};

class StatusCommand : public programs::Command {
public:
    CLI::App* Declare(CLI::App& app) override;
    int Execute() override;

private:
    RequestOptions options_;
    bool json_ = false;
};

class CancelCommand : public programs::Command {
public:
    CLI::App* Declare(CLI::App& app) override;
    int Execute() override;

private:
    RequestOptions options_;
    bool keepFile_ = false;
};

class ResultCommand : public programs::Command {
public:
    CLI::App* Declare(CLI::App& app) override;
    int Execute() override;

private:
    RequestOptions options_;
    std::string file_;
    bool json_ = false;
};

} // namespace tolvexlinux
