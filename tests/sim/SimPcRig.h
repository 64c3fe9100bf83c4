#pragma once
// A simulated PC for device tests: the given board, standard streams
// captured, no drives unless a test maps them.
#include <string>

#include "sim/SimPc.h"
#include "support/CapturedPc.h"

struct SimPcRig : CapturedPc {
    using CapturedPc::CapturedPc;
    sim::SimMachine& machine() { return pc->Machine(); }
};

// The run-ending fault raised by `action`, or "" when it returned.
template <class Action>
std::string FaultOf(Action action) {
    try {
        action();
    } catch (const host::RunEnd& end) {
        return end.kind == host::EndKind::Fault ? end.text : "ended as exit or restart";
    }
    return "";
}
