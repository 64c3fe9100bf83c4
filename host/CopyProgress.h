#pragma once
// The staging copy's progress on standard error, for a terminal: one line
// redrawn in place ("Staging C:\DOSROM:  45% of 64.0 MiB, 210.3 MiB/s"),
// at most ten times a second, ended with a line feed when the file is
// closed. The tool's own standard output is not touched.
#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace host {

class CopyProgress {
public:
    using Clock = std::function<double()>; // seconds, from any start

    CopyProgress(std::ostream& terminal, std::string name, uint64_t total, Clock clock = SteadySeconds);

    void Add(uint64_t bytes);
    // The last line (100% when all came) and the line feed; once.
    void Finish();

    static double SteadySeconds();

private:
    void Draw();

    std::ostream& terminal_;
    std::string name_;
    uint64_t total_;
    Clock clock_;
    double start_;
    double drawn_ = -1;
    uint64_t done_ = 0;
    bool finished_ = false;
};

} // namespace host
