#pragma once
// The tool's entry: from the command line to a staged update. Argument 0 is
// the full DOS path of the program file; the platform services are
// installed before it runs. Returns the exit status (1 for every failure
// and for "/?", 0 for success with /NR); on success without /NR it sets
// the warm-boot flag and restarts the machine, and does not return.
int ToolMain(int argc, char** argv);

// Releases the program-wide objects, in the order argument list, variable
// services, firmware information, hardware access, ConsoleStream, and
// empties their references.
void Cleanup();
