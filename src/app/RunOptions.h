#pragma once
// The run options the switches set. Each switch found sets its option and
// none clears another, so order and repetition do not matter; arguments
// that are no switch are ignored.
class ArgList;

struct RunOptions {
    bool C = false;
    bool X = false; // also set by /ALL
    bool ME = false;
    bool ALL = false;
    bool GBE = false;
    bool HOLE = false;
    bool NOX = false;
    bool Silent = false;
    bool ROM = false;   // a "/ROM:" argument names the package
    bool Reboot = true; // cleared by /NR
    bool Usage = false; // "/?" given: print the usage text and end
};

RunOptions EvaluateSwitches(const ArgList& args);
