#pragma once
// A simulated PC for device tests: the given board, standard streams
// captured, no drives unless a test maps them.
#include <memory>
#include <sstream>

#include "sim/Pc.h"

struct SimPc {
    explicit SimPc(const sim::Board& board = sim::Board()) {
        sim::PcOptions options;
        options.console.out = &out;
        options.console.in = &in;
        options.console.outIsTerminal = false;
        options.console.inIsTerminal = false;
        pc = std::make_unique<sim::Pc>(board, options);
    }
    sim::Machine& machine() { return pc->GetMachine(); }

    std::ostringstream out;
    std::istringstream in;
    std::unique_ptr<sim::Pc> pc;
};

// The run-ending fault raised by `action`, or "" when it returned.
template <class Action>
std::string FaultOf(Action action) {
    try {
        action();
    } catch (const sim::RunEnd& end) {
        return end.kind == sim::EndKind::Fault ? end.text : "ended as exit or restart";
    }
    return "";
}
