#pragma once
// The usage text printed for "/?", on formatted output.
void PrintUsage();
