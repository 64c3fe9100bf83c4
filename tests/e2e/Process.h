#pragma once
// Runs a built program as a separate process, with standard input taken
// from a text and standard output and error captured (so standard output
// is a file, not a terminal).
#include <string>
#include <vector>

namespace e2e {

struct ProcessResult {
    int status = -1; // exit status; -1 when the process did not exit normally
    std::string out; // standard output, byte for byte
    std::string err; // standard error
};

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& workDir,
                         const std::string& input = "");

// The same with standard input, output and error on a new pseudo-terminal;
// out holds everything the terminal showed (line feeds as the terminal
// turns them into carriage return and line feed).
ProcessResult RunInTerminal(const std::vector<std::string>& argv, const std::string& workDir);

// The same with standard output a pipe that nobody reads (its read end
// closed before the program starts), SIGPIPE at its default action; out
// stays empty.
ProcessResult RunWithClosedOutput(const std::vector<std::string>& argv, const std::string& workDir);

// Standard error alone on a new pseudo-terminal (err holds what it showed);
// standard output goes to a file (out holds it byte for byte), standard
// input is empty.
ProcessResult RunWithErrorInTerminal(const std::vector<std::string>& argv, const std::string& workDir);

// A program running alongside the test, its standard input a pipe the test
// writes, its standard output and error pipes the test reads. For signals
// sent at a known point: WaitFor blocks until the program has written a
// text, which it writes just before it waits (the "pause" prompt, the wait
// for a lock).
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::string& workDir);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // True once standard output (or error, with `fromError`) holds the text;
    // false when the program ended or 60 s passed first.
    bool WaitFor(const std::string& text, bool fromError = false);
    void Input(const std::string& text);
    void Signal(int signal);
    // Closes standard input, reads the rest and waits for the end; status
    // is the exit status, or -1 when the program did not exit normally.
    ProcessResult Finish();

private:
    bool ReadSome(int timeoutMs);

    int pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    bool outOpen_ = true, errOpen_ = true;
    ProcessResult result_;
};

} // namespace e2e
