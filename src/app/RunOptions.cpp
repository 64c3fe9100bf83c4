/*
 * Turns the command-line switches into RunOptions, with one switch test per option.
 */
#include "app/RunOptions.h"

#include "app/ArgList.h"

RunOptions EvaluateSwitches(const ArgList& args) {
    RunOptions options;
    if (args.HasSwitch("/C")) options.C = true;
    if (args.HasSwitch("/X")) options.X = true;
    if (args.HasSwitch("/ME")) options.ME = true;
    if (args.HasSwitch("/ALL")) {
        options.ALL = true;
        // /ALL sets X as well as ALL; no other option follows from it.
        options.X = true;
    }
    if (args.HasSwitch("/GBE")) options.GBE = true;
    if (args.HasSwitch("/HOLE")) options.HOLE = true;
    if (args.HasSwitch("/NOX")) options.NOX = true;
    if (args.HasSwitch("/S")) options.Silent = true;
    // Only whether a /ROM: argument exists is recorded here, not its value.
    if (args.FindPrefix("/ROM:") != -1) options.ROM = true;
    if (args.HasSwitch("/NR")) options.Reboot = false;
    if (args.HasSwitch("/?")) options.Usage = true;
    return options;
}
