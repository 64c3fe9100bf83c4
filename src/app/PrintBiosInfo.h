#pragma once
// The running firmware's model, version and date and the profile layout
// version, labelled, in white, on the console stream.
void PrintBiosInfo();
