#pragma once
// Runs a built program as a separate process, with standard input taken
// from a text and standard output and error captured (so standard output
// is a file, not a terminal).
#include <string>
#include <vector>

namespace e2e {

struct ProcessResult {
    int status = -1;     // exit status; -1 when the process did not exit normally
    std::string out;     // standard output, byte for byte
    std::string err;     // standard error
};

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& workDir,
                         const std::string& input = "");

// The same with standard input, output and error on a new pseudo-terminal;
// out holds everything the terminal showed (line feeds as the terminal
// turns them into carriage return and line feed).
ProcessResult RunInTerminal(const std::vector<std::string>& argv, const std::string& workDir);

} // namespace e2e
