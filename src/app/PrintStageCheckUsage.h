#pragma once
// The usage lines of the stage-check tool, in white, on the console stream.
void PrintStageCheckUsage();
