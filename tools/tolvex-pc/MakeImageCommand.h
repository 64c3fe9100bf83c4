#pragma once
// tolvex-pc make-image: writes a test flash image for a board model.
#include <string>

#include "programs/Command.h"

namespace tolvexpc {

class MakeImageCommand : public programs::Command {
public:
    CLI::App* Declare(CLI::App& app) override;
    int Execute() override;

private:
    std::string model_;
    std::string version_;
    std::string phase_ = "P";
    std::string revision_ = "0";
    std::string min_;
    std::string date_ = "2026-01-01";
    std::string tag_;
    uint32_t size_ = 8u << 20;
    int64_t at_ = -1;
    std::string output_;
};

} // namespace tolvexpc
