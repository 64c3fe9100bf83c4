/*
 * Runs a built program through execv and collects its exit status and output, with its standard
 * streams arranged in one of five ways: temporary files, an unread pipe, a pseudo-terminal for all
 * streams, a pseudo-terminal for error alone, or live pipes. Each one-shot runner forks, rewires
 * descriptors in the child, runs argv[0] as a path with no PATH search, then waits and gathers the
 * output. A child that cannot change directory or exec exits with 127. Child keeps its pipes open
 * across calls; WaitFor and Finish drain them through ReadSome into result_, and the destructor
 * kills the program and then calls Finish.
 */
#include "e2e/Process.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {

namespace {

// Binary mode keeps bytes such as carriage returns exactly as written. A file that does not exist
// reads as an empty string.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The test process's pid keeps separate test binaries apart, e.g. pid 4242 and "out" give
// /tmp/tolvex-e2e-4242-out. Within one process, calls reuse these names, so two runs must not
// overlap.
std::string TempPath(const char* what) {
    std::ostringstream path;
    path << "/tmp/tolvex-e2e-" << getpid() << "-" << what;
    return path.str();
}

} // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& workDir, const std::string& input) {
    const std::string inPath = TempPath("in"), outPath = TempPath("out"), errPath = TempPath("err");
    // The temporary stream is flushed and closed at the end of this statement, before the fork, so
    // the child sees the whole input.
    std::ofstream(inPath, std::ios::binary) << input;

    ProcessResult result;
    pid_t child = fork();
    if (child == 0) {
        int in = open(inPath.c_str(), O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || chdir(workDir.c_str()) != 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int wstatus = 0;
    // status stays -1 when fork or waitpid fails or a signal ended the child. The files are still
    // read and removed either way.
    if (child > 0 && waitpid(child, &wstatus, 0) == child && WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
    result.out = ReadWhole(outPath);
    result.err = ReadWhole(errPath);
    std::remove(inPath.c_str());
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return result;
}

ProcessResult RunWithClosedOutput(const std::vector<std::string>& argv, const std::string& workDir) {
    const std::string errPath = TempPath("err");
    ProcessResult result;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return result;
    // With the read end closed before the fork, any write the program makes to standard output
    // fails with EPIPE or raises SIGPIPE.
    close(pipeEnds[0]); // no reader, ever
    pid_t child = fork();
    if (child == 0) {
        int in = open("/dev/null", O_RDONLY);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || err < 0 || chdir(workDir.c_str()) != 0) _exit(127);
        // An ignored SIGPIPE survives execv, so the default action is restored for the program.
        signal(SIGPIPE, SIG_DFL);
        dup2(in, 0);
        dup2(pipeEnds[1], 1);
        dup2(err, 2);
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    // After this the child holds the only write end of the pipe.
    close(pipeEnds[1]);
    int wstatus = 0;
    if (child > 0 && waitpid(child, &wstatus, 0) == child && WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
    result.err = ReadWhole(errPath);
    std::remove(errPath.c_str());
    return result;
}

ProcessResult RunInTerminal(const std::vector<std::string>& argv, const std::string& workDir) {
    ProcessResult result;
    int terminal = -1;
    pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0) {
        if (chdir(workDir.c_str()) != 0) _exit(127);
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    if (child < 0) return result;
    char buffer[4096];
    // The terminal is read to its end before waitpid, so the child cannot block on a full terminal
    // buffer.
    for (;;) {
        ssize_t got = read(terminal, buffer, sizeof buffer);
        if (got <= 0) break; // EIO once the child has closed the terminal
        result.out.append(buffer, static_cast<size_t>(got));
    }
    close(terminal);
    int wstatus = 0;
    if (waitpid(child, &wstatus, 0) == child && WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
    return result;
}

ProcessResult RunWithErrorInTerminal(const std::vector<std::string>& argv, const std::string& workDir) {
    ProcessResult result;
    char outName[] = "/tmp/tolvex-e2e-out-XXXXXX";
    int outFile = mkstemp(outName);
    if (outFile < 0) return result;
    // Removing the name at once leaves the file reachable only through the descriptor, which the
    // child inherits as standard output.
    unlink(outName);
    int terminal = -1;
    pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0) {
        int none = open("/dev/null", O_RDONLY);
        dup2(none, 0);
        dup2(outFile, 1);
        if (chdir(workDir.c_str()) != 0) _exit(127);
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    if (child < 0) {
        close(outFile);
        return result;
    }
    char buffer[4096];
    for (;;) {
        ssize_t got = read(terminal, buffer, sizeof buffer);
        if (got <= 0) break;
        result.err.append(buffer, static_cast<size_t>(got));
    }
    close(terminal);
    int wstatus = 0;
    if (waitpid(child, &wstatus, 0) == child && WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
    // The child wrote through a shared file offset, which now sits at the end of the file, so it
    // is rewound before the output is read back.
    lseek(outFile, 0, SEEK_SET);
    for (ssize_t got; (got = read(outFile, buffer, sizeof buffer)) > 0;)
        result.out.append(buffer, static_cast<size_t>(got));
    close(outFile);
    return result;
}

Child::Child(const std::vector<std::string>& argv, const std::string& workDir) {
    int in[2], out[2], err[2];
    // On failure pid_ stays -1, so Finish returns an empty result and the destructor does nothing.
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // All six original descriptors are closed in the child, so the parent's in_ is the only
        // write end of standard input. Closing it in Finish then gives the program end of file.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        if (chdir(workDir.c_str()) != 0) _exit(127);
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
}

Child::~Child() {
    if (pid_ > 0) {
        // Finish reaps the killed child and closes both read pipes.
        kill(pid_, SIGKILL);
        Finish();
    }
}

// Returns false when both streams are closed or poll reports nothing within timeoutMs. A hangup
// makes read return 0, which marks that stream closed, so the loop in Finish ends.
bool Child::ReadSome(int timeoutMs) {
    pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    bool* open[2] = {&outOpen_, &errOpen_};
    if (!outOpen_) fds[0].fd = -1;
    if (!errOpen_) fds[1].fd = -1;
    if (!outOpen_ && !errOpen_) return false;
    if (poll(fds, 2, timeoutMs) <= 0) return false;
    char buffer[4096];
    for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
        if (got > 0) {
            (i == 0 ? result_.out : result_.err).append(buffer, static_cast<size_t>(got));
        } else {
            *open[i] = false;
        }
    }
    return true;
}

bool Child::WaitFor(const std::string& text, bool fromError) {
    const std::string& seen = fromError ? result_.err : result_.out;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // seen refers to result_, so each ReadSome that appends is picked up here. Each pass waits at
    // most 100 ms.
    while (seen.find(text) == std::string::npos) {
        if ((!outOpen_ && !errOpen_) || std::chrono::steady_clock::now() > deadline) return false;
        ReadSome(100);
    }
    return true;
}

void Child::Input(const std::string& text) {
    if (write(in_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return;
}

void Child::Signal(int signal) { kill(pid_, signal); }

ProcessResult Child::Finish() {
    if (pid_ <= 0) return result_;
    if (in_ >= 0) close(in_);
    in_ = -1;
    // Ends only when both pipes are closed, or when a full minute passes with neither ready.
    while (ReadSome(60000)) {} // until both pipes are closed (or a minute without output)
    int wstatus = 0;
    if (waitpid(pid_, &wstatus, 0) == pid_ && WIFEXITED(wstatus)) result_.status = WEXITSTATUS(wstatus);
    pid_ = -1;
    close(out_);
    close(err_);
    return result_;
}

} // namespace e2e
