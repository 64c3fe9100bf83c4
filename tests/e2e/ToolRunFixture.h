#pragma once
// A workspace with drive C: holding C:\TOOLS\TOLVEX.EXE, the built tool
// packed with a small update image for the demo board, and the means to run
// it with tolvex-pc and read back what the run left.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e/Workspace.h"

namespace e2e {

// The tool's fixed texts as they reach a redirected standard output.
extern const char* const Banner; // "Tolvex v1.0.24\n\r"
extern const char* const Finding;
extern const char* const Copying;
extern const char* const Success;
extern const char* const PausePrompt; // "pause" with its answer from standard input

struct RunOptions {
    explicit RunOptions(std::vector<std::string> switchList = {}, std::string boardFile = "")
        : switches(std::move(switchList)), board(std::move(boardFile)) {}

    std::vector<std::string> switches;
    std::string board;               // board file, empty for the demo board
    std::vector<std::string> drives; // besides C=c
    std::string program = "C:\\TOOLS\\TOLVEX.EXE";
    std::string input = "\n";
};

class ToolRunTest : public ::testing::Test {
protected:
    void SetUp() override;

    // make-image for the given model and version into the workspace.
    void MakeImage(const std::string& name, const std::string& model, const std::string& version,
                   const std::string& size = "65536");
    // The built tool packed with that image, at the workspace name given.
    void Pack(const std::string& image, const std::string& name);

    ProcessResult Run(const RunOptions& options);
    ProcessResult Run(const std::vector<std::string>& switches) { return Run(RunOptions{switches}); }
    nlohmann::json Report() const;
    // The data of "NoxELUtility" in the NVRAM folder (attributes checked
    // to be 7), or nothing when the variable is absent.
    bool HasFlashRequest() const;
    Bytes FlashRequestData() const;
    std::string Trace() const;

    Workspace ws;
    Bytes package; // C:\TOOLS\TOLVEX.EXE as packed
};

// Where a packed copy of the built tool carries its image: its length + 25.
uint32_t OwnImageOffset();

// The flash request data: the 9-byte header and the path in UCS-2.
Bytes FlashRequest(uint16_t flags, uint32_t imageOffset, const std::string& path);
Bytes TextBytes(const std::string& text);

} // namespace e2e
