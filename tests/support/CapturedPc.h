#pragma once
// A simulated PC of the given board whose standard output and input are
// string streams, neither of them a terminal. Nothing is installed as the
// platform.
#include <memory>
#include <sstream>
#include <utility>

#include "sim/SimPc.h"

struct CapturedPc {
    // The options' console is replaced by the captured streams.
    explicit CapturedPc(const sim::Board& board = sim::Board(), sim::SimPcOptions options = {}) {
        options.console.out = &out;
        options.console.in = &in;
        options.console.outIsTerminal = false;
        options.console.inIsTerminal = false;
        pc = std::make_unique<sim::SimPc>(board, std::move(options));
    }
    CapturedPc(const CapturedPc&) = delete;
    CapturedPc& operator=(const CapturedPc&) = delete;

    std::ostringstream out;
    std::istringstream in;
    std::unique_ptr<sim::SimPc> pc;
};
