/*
 * Defines the program-wide pointers; each starts null.
 */
#include "base/ProgramObjects.h"

ArgList* TheArgList = nullptr;
HardwareAccess* TheHardware = nullptr;
ConsoleStream* TheConsoleStream = nullptr;
FirmwareInfo* TheFirmwareInfo = nullptr;
VariableServices* TheVariables = nullptr;
